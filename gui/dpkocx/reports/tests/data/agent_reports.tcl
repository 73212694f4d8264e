addHost alpha
updateHost alpha {10.1.1.1 ftp.alpha
    {Windows NT} 4.0}
addHost beta
updateDatabases alpha {{{ORCL 1} Open ARCHIVELOG {{SYSTEM 100 1000 50 {sys}} {USERS 5 10 2 {}}}} {{TEST 2} Mount NOARCHIVELOG {}}} {{tcp 1521}}
updateDatabases beta {{{ORCL 1} Open NOARCHIVELOG {}}} {{lnk}}
updateInstallations alpha {{NT 4.0 /corvan us {{Server l 7.3 1000} {Client l 7.3 200}}}}
updateClients alpha full {{c1 NT 4.0} {c2 DOS 6}} {{c1 {{Client l 7.3 200 NT}}}}
updateRelease 1 {{{Release one} PN-1} CDROM {{Server l 7.3 1000 NT} {Other l 1 1 Solaris}}}
con_setVersion alpha 2.1
con_setAllConfigurations alpha {{cfg NT {ADMINISTRATOR MANDATORY LOCAL} {{Client l 7.3 200 NT}} {c1 c2}}}
con_setPackageProgress alpha 1 {{NQ_PROGRESS 50} {saved {x}} {distributed {x}}}
con_createPackageVolumeCallback {volume please} 1
addHost [exec touch hostile]
addHost [open hostile w]
sc_hostAuthentication alpha
setHostState alpha 1
