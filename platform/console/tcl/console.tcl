# The management console's Tcl start file, sourced by every interpreter of
# the distribution controls from the console directory.
#
# zask_processTcl (run once by the usage thread) reads the agents' reports
# from the channel the host names in the environment variable
# KITVANE_AGENT_REPORTS (a file, or a named pipe the console writes) and
# evaluates each complete command in a safe child interpreter that holds
# only aliases of the report commands: a report cannot open files, run
# programs or reach the credential commands. Authenticating the agents that
# write to the channel is the console's duty. A report that fails is written
# to standard error and the next one is read.

# Commands a report may use: the agent-report and agent-job commands.
set zask_reportCommands {
    addHost updateHost updateInstallations updateTablespaces updateDatabases
    setDatabaseState setHostState updateClients updateRelease
    con_setIsSharedCorvanServer con_setVersion con_setConflictResolution
    con_setAllConfigurations con_createPackageVolumeCallback con_setPackageProgress
    jb_runAt jb_logMessage jb_runDone jb_setAgentJobStatus jb_logAgentJob
    jb_setAgentJobGone jb_setAgentJobReset jb_getUnfinishedAgentJobListForHost
}

# A database reached through a link listener: its connect string names the
# link alias of its host and SID.
proc wg_tryToAddV2NexlinkAlias {host sid} {
    wg_setConnectString $host $sid "l:$host:$sid"
}

# The rows of `sql` on the database `connect` ("user/password@service")
# names, each row a list; the console's own procedure, never a report's.
proc zask_queryRows {connect sql} {
    set logon [cvnlogon $connect]
    set rows {}
    set failed [catch {
        set cursor [cvnopen $logon]
        cvnsql $cursor $sql
        cvnfetch $cursor {lappend rows @0}
    } message]
    cvnlogoff $logon
    if {$failed} {
        error $message
    }
    return $rows
}

# Called when the report channel ends; the host may replace it with a
# command of its own.
proc zask_endOfReports {} {}

proc zask_processTcl {} {
    global env zask_reportCommands
    if {![info exists env(KITVANE_AGENT_REPORTS)]} {
        error "no agent report channel: KITVANE_AGENT_REPORTS is not set"
    }
    set channel [open $env(KITVANE_AGENT_REPORTS) r]
    set child [interp create -safe]
    foreach name $zask_reportCommands {
        interp alias $child $name {} $name
    }
    set command ""
    while {[gets $channel line] >= 0} {
        append command $line "\n"
        if {![info complete $command]} {
            continue
        }
        if {[catch {interp eval $child $command} message]} {
            puts stderr "agent report refused: $message"
        }
        set command ""
    }
    close $channel
    interp delete $child
    zask_endOfReports
}
