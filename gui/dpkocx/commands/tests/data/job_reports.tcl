jb_setAgentJobStatus 1 running
jb_runAt 1 {2026/12/15 10:00:00} 2
jb_runAt 2 {2026/12/15 10:00:01} 1
jb_runAt 1 {2026/12/15 10:00:00} 4
jb_logMessage 1 {2026/12/15 10:00:00} {2026/12/15 10:00:05} 4 2 "copying files\r\n50% done\r\n"
jb_logMessage 2 {2026/12/15 10:00:01} {2026/12/15 10:00:06} 1 1 "disk full\r\n"
updateHost alpha {10.1.1.1 ftp.alpha {Windows NT} 4.0}
updateDatabases alpha {{{ORCL 1} Open ARCHIVELOG {}}} {{tcp 1521}}
jb_runDone 1 {2026/12/15 10:00:00} succeeded
jb_runDone 2 {2026/12/15 10:00:01} failed
jb_logAgentJob 2 {agent job failed}
jb_runAt 77 {2026/12/15 10:00:00} 1
jb_runAt 1 {2026/13/45 10:00:00} 5
sc_hostAuthentication alpha
sc_defaultDatabaseAuthentication
rp_connectString
