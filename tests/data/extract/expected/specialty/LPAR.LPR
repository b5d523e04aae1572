"Sysid","Date","Time","PRODA    LCPs","PRODA    WGT","PRODA    CAP","PRODB    LCPs","PRODB    WGT","PRODB    CAP","Total"
" "
"SYS2","04/04/2026","11.00.00", 2 , 60 ,NO , 2 , 40 ,YES,"X"
