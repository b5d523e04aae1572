"Sysid","Date","Time","PRODA    LCPs","PRODA    WGT","PRODA    CAP","CFKLV    LCPs","CFKLV    WGT","CFKLV    CAP","PRODC    LCPs","PRODC    WGT","PRODC    CAP","Total"
" "
"SYS4","06/06/2026","13.30.00", 3 , 70 ,NO , 1 , 0 ,   , 2 , 30 ,YES,"X"
