"Sysid","Date","Time","PRODB    LCPs","PRODB    WGT","PRODB    CAP","Total"
" "
"SYS2","04/04/2026","11.00.00", 1 , 15 ,NO ,"X"
