"Sysid","Date","Time","DUPL     LCPs","DUPL     WGT","DUPL     CAP","PRODB    LCPs","PRODB    WGT","PRODB    CAP","Total"
" "
