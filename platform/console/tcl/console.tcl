# The management console's Tcl start file, sourced by every interpreter of
# the distribution controls from the console directory.
#
# zask_processTcl (run once by the usage thread) reads the agents' reports
# from the channel the host names in the environment variable
# KITVANE_AGENT_REPORTS (a file, or a named pipe the console writes) and
# evaluates each complete command in a safe child interpreter that holds
# only aliases of the report commands and an `open` that appends to files of
# the console's output directory only: a report cannot open other files, run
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

# The console's output directory: the only place where a report may write
# (an execute-SQL job appends each instance's result to a file there). The
# host names it in the environment variable KITVANE_OUTPUT_DIRECTORY; without
# it no report can open a file.
proc zask_outputDirectory {} {
    global env
    if {[info exists env(KITVANE_OUTPUT_DIRECTORY)]} {
        return $env(KITVANE_OUTPUT_DIRECTORY)
    }
    return ""
}

# The `open` of a report's safe child: appends only ("a"), only to a file
# directly inside the output directory, named by one path component that is
# neither "." nor ".." (the agent chooses part of the name, so anything else
# could reach any file the console can write). The channel is handed to the
# child, which writes and closes it.
proc zask_openOutput {child name {mode r}} {
    set directory [zask_outputDirectory]
    if {$directory eq ""} {
        error "no output directory: KITVANE_OUTPUT_DIRECTORY is not set"
    }
    if {$mode ne "a"} {
        error "a report may only append to an output file, not open it with mode $mode"
    }
    if {$name eq "" || $name eq "." || $name eq ".." || [string first / $name] >= 0
            || [string first \\ $name] >= 0 || [file pathtype $name] ne "relative"} {
        error "a report may only write a file directly inside the output directory, not $name"
    }
    set channel [open [file join $directory $name] a]
    interp transfer {} $channel $child
    return $channel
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
    interp alias $child open {} zask_openOutput $child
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
