"Sysid","Date","Time","SYSA     LCPs","SYSA     WGT","SYSA     CAP","PRODB    LCPs","PRODB    WGT","PRODB    CAP","Total"
" "
"SYS1","03/02/2026","10.00.00", 4 , 0 ,NO , 3 , 40 ,YES,"X"
"SYS1","03/02/2026","10.15.00", 4 , 0 ,NO , 3 , 40 ,YES,"X"
