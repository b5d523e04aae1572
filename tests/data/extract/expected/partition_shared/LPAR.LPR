"Sysid","Date","Time","PRODA    LCPs","PRODA    WGT","PRODA    CAP","PRODB    LCPs","PRODB    WGT","PRODB    CAP","TESTC    LCPs","TESTC    WGT","TESTC    CAP","Total"
" "
"SYS1","01/15/2026","08.00.00", 4 , 30 ,NO , 2 , 50 ,YES, 1 , 20 ,NO ,"X"
"SYS1","01/15/2026","08.15.00", 4 , 30 ,NO , 0 , 0 , 0 , 1 , 20 ,NO ,"X"
