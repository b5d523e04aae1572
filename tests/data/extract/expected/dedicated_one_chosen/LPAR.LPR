"Sysid","Date","Time","SYSA     LCPs","SYSA     WGT","SYSA     CAP","Total"
" "
"SYS1","03/02/2026","10.00.00", 4 ,"DED","NO"
