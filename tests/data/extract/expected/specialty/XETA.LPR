"Sysid","Date","Time","PRODA    LCPs","PRODA    WGT","PRODA    CAP","XDED     LCPs","XDED     WGT","XDED     CAP","Total"
" "
"SYS2","04/04/2026","11.00.00", 1 , 10 ,NO , 1 , 0 ,NO ,"X"
