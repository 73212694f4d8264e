# The stand-in agent: plays the agent of one managed host for tests and for
# the console program, outside the system. Run it with tclsh8.6:
#
#   tclsh8.6 agent.tcl hostDescription jobScript
#
# The host description is a Tcl dictionary, read as data (never evaluated):
#   name          the agent's name (infoComm name)
#   rpc ftp os osVersion   what initialRefresh reports with updateHost
#   installations {{OSName OSVersion corvanHome language {{name label
#                 version size} ...}} ...}: what initialRefresh reports with
#                 updateInstallations (none: no such report)
#   agentJobID    the agent job the job script runs as (default 1)
#   userJobName   the job's name (default "job")
#   instances     {{sid identifier state archiveMode} ...}; state a word
#                 of setDatabaseState (Down Nomount Mount Open Unknown)
#   tablespaces   {sid:identifier {{name free total largest {text ...}} ...} ...}
#   listeners     {{protocol ...} ...}
#   releases      {location releaseInfo ...}; an unknown location is "invalid"
#   peers         {rpcAddress hostName ...}: the hosts a package goes to
#   packages      {packageName packageNumber ...}
#
# The job script runs in a child interpreter that holds the agent's
# commands as aliases; its scheduling command (scheduleOnce or
# scheduleFixed) runs the script it names once, at once, as the agent's job
# runner does: jb_setAgentJobStatus running, jb_runAt, the script,
# jb_logMessage for each "log" line, jb_runDone succeeded or failed.
#
# Every text the agent sends to the console (datagram, remote,
# sendJobStatusToConsole, the runner's reports, package progress) is
# written to standard output, one complete Tcl command per report. Every
# agent command called is recorded, as a Tcl list per line, in the file
# "agent.calls" of the current directory. The commands do nothing else: no
# file is made, no program run.

if {[llength $argv] != 2} {
    puts stderr "usage: agent.tcl hostDescription jobScript"
    exit 2
}
lassign $argv descriptionFile jobFile

proc readFile {name} {
    set channel [open $name r]
    fconfigure $channel -encoding utf-8
    set text [read $channel]
    close $channel
    return $text
}

set host [dict merge {
    name agent rpc {} ftp {} os NT osVersion {} agentJobID 1 userJobName job
    instances {} tablespaces {} listeners {} releases {} peers {} packages {}
} [readFile $descriptionFile]]

set callsChannel [open agent.calls w]
fconfigure $callsChannel -encoding utf-8 -translation lf

# Records one agent command call.
proc record {args} {
    puts $::callsChannel [list {*}$args]
    flush $::callsChannel
}

# Sends one command text to the console.
proc toConsole {text} {
    puts stdout $text
    flush stdout
}

proc agentTime {} {
    clock format [clock seconds] -format "%y/%m/%d %H:%M:%S"
}

# The value of option `name` in an argument list of "-option value" pairs
# and flags; `default` when it is absent.
proc option {arguments name {default {}}} {
    set i [lsearch -exact $arguments $name]
    if {$i < 0 || $i + 1 >= [llength $arguments]} {
        return $default
    }
    return [lindex $arguments [expr {$i + 1}]]
}

# The index of the instance sid:identifier in the host's instances, or an
# error naming it.
proc instanceIndex {arguments} {
    set sid [option $arguments -sid]
    set identifier [option $arguments -identifier]
    set i 0
    foreach instance [dict get $::host instances] {
        if {[lindex $instance 0] eq $sid && [lindex $instance 1] eq $identifier} {
            return $i
        }
        incr i
    }
    error "unknown instance $sid:$identifier"
}

proc setInstanceState {arguments state} {
    set i [instanceIndex $arguments]
    set instances [dict get $::host instances]
    lset instances $i 2 $state
    dict set ::host instances $instances
}

# ------------------------------------------------------ agent commands

proc infoComm {what} {
    record infoComm $what
    if {$what ne "name"} {
        error "infoComm: unknown option $what"
    }
    dict get $::host name
}
proc getParentPeer {} { return console }
proc getCurrentTime {} { agentTime }
proc datagram {peer text} { record datagram $peer $text; toConsole $text }
proc remote {peer script} { record remote $peer $script; toConsole $script }
proc sendJobStatusToConsole {text} { record sendJobStatusToConsole $text; toConsole $text }

# log level "message startTime lineNumber text": a log line of the run.
proc log {level text} {
    record log $level $text
    lassign $text kind startTime lineNumber message
    toConsole [list jb_logMessage [dict get $::host agentJobID] $startTime [agentTime] $lineNumber $level $message]
}

proc getAllInstances {} {
    set out {}
    foreach instance [dict get $::host instances] {
        lappend out [lrange $instance 0 1]
    }
    return $out
}
proc getState {args} {
    record getState {*}$args
    lindex [dict get $::host instances] [instanceIndex $args] 2
}
proc getAllTablespaces {args} {
    record getAllTablespaces {*}$args
    set key "[option $args -sid]:[option $args -identifier]"
    if {[dict exists $::host tablespaces $key]} {
        return [dict get $::host tablespaces $key]
    }
    return {}
}
# {databases listeners}, as updateDatabases takes them.
proc reportDatabases {} {
    record reportDatabases
    databaseInfo
}
proc databaseInfo {} {
    set databases {}
    foreach instance [dict get $::host instances] {
        lassign $instance sid identifier state archive
        set key $sid:$identifier
        set tablespaces {}
        if {[dict exists $::host tablespaces $key]} {
            set tablespaces [dict get $::host tablespaces $key]
        }
        lappend databases [list [list $sid $identifier] $state $archive $tablespaces]
    }
    list $databases [dict get $::host listeners]
}

# The instance takes the target state; an unknown one counts as open.
proc startup {args} {
    record startup {*}$args
    set target [option $args -state]
    set words {nomount Nomount mount_exclusive Mount mount_parallel Mount}
    setInstanceState $args [expr {[dict exists $words $target] ? [dict get $words $target] : "Open"}]
}
proc shutdown {args} { record shutdown {*}$args; setInstanceState $args Down }
proc expandTablespace {args} { record expandTablespace {*}$args; instanceIndex $args; return }
proc backup {args} { record backup {*}$args; instanceIndex $args; return }
proc executeSql {args} {
    record executeSql {*}$args
    instanceIndex $args
    return "executed on [option $args -sid]:[option $args -identifier]: [option $args -script]"
}

proc putFile {peer args} { record putFile $peer {*}$args }
proc getFile {peer args} { record getFile $peer {*}$args }
proc executeProgram {program args} { record executeProgram $program {*}$args; return }
# What an agent reports of its host when asked for a first picture: the host,
# its installations (when the description names any) and its database
# instances (none when it names none) with their tablespaces and listeners.
proc initialRefresh {} {
    record initialRefresh
    set h $::host
    set name [dict get $h name]
    toConsole [list updateHost $name \
        [list [dict get $h rpc] [dict get $h ftp] [dict get $h os] [dict get $h osVersion]]]
    if {[dict exists $h installations]} {
        toConsole [list updateInstallations $name [dict get $h installations]]
    }
    lassign [databaseInfo] databases listeners
    toConsole [list updateDatabases $name $databases $listeners]
}
proc doJQMPropagation {time hosts configurations} { record doJQMPropagation $time $hosts $configurations }

proc registerRelease {location} {
    record registerRelease $location
    if {[dict exists $::host releases $location]} {
        return [dict get $::host releases $location]
    }
    return invalid
}

# Package progress as an agent reports it: con_setPackageProgress host
# packageNumber {{key {value}} ...}.
proc packageProgress {hostName number items} {
    toConsole [list con_setPackageProgress $hostName $number $items]
}
proc distributePackage {name number rpcAddress ftpAddress} {
    record distributePackage $name $number $rpcAddress $ftpAddress
    set target $rpcAddress
    if {[dict exists $::host peers $rpcAddress]} {
        set target [dict get $::host peers $rpcAddress]
    }
    packageProgress $target $number [list {NQ_PHASE distribute} {NQ_PROGRESS 100} [list distributed [list $name]]]
}
proc deletePackageOperation {name number} {
    record deletePackageOperation $name $number
    packageProgress [dict get $::host name] $number [list [list deleted [list $name]]]
}
proc createPackageOperation {name os context arrayName number} {
    set products [lsort -stride 2 -index 0 [interp eval job [list array get $arrayName]]]
    record createPackageOperation $name $os $context $products $number
    packageProgress [dict get $::host name] $number [list {NQ_PHASE create} {NQ_PROGRESS 100} {saved {}}]
}
proc installPackageOperation {name unused flag responses} {
    record installPackageOperation $name $unused $flag $responses
    if {[dict exists $::host packages $name]} {
        packageProgress [dict get $::host name] [dict get $::host packages $name] \
            [list {NQ_PHASE install} {NQ_PROGRESS 100} [list NQ_PRODUCT [list $name]]]
    }
}
proc deinstallProductsOperation {unused products} { record deinstallProductsOperation $unused $products }

# The scheduling commands run the named script once, at once.
proc scheduleOnce {args} { record scheduleOnce {*}$args; runJob [option $args -script] }
proc scheduleFixed {args} { record scheduleFixed {*}$args; runJob [option $args -script] }

set agentCommands {
    infoComm getParentPeer getCurrentTime datagram remote sendJobStatusToConsole log
    getAllInstances getState getAllTablespaces reportDatabases
    startup shutdown expandTablespace backup executeSql
    putFile getFile executeProgram initialRefresh doJQMPropagation registerRelease
    distributePackage deletePackageOperation createPackageOperation
    installPackageOperation deinstallProductsOperation
    scheduleOnce scheduleFixed
}

# ------------------------------------------------------ the job runner

proc runJob {script} {
    set id [dict get $::host agentJobID]
    set startTime [agentTime]
    toConsole [list jb_setAgentJobStatus $id running]
    toConsole [list jb_runAt $id $startTime 1]
    interp eval job [list set startTime $startTime]
    interp eval job [list set lineNumber 1]
    set failed [catch {interp eval job $script} message]
    if {$failed} {
        toConsole [list jb_logMessage $id $startTime [agentTime] 1 3 $message]
    }
    toConsole [list jb_runDone $id $startTime [expr {$failed ? "failed" : "succeeded"}]]
}

interp create job
foreach command $agentCommands {
    interp alias job $command {} $command
}
# String and regular-expression commands of the agent's own language layer.
interp alias job nls_string {} string
interp alias job nls_regsub {} job_regsub
proc job_regsub {args} {
    # The variable named last belongs to the job: run regsub there.
    interp eval job [list regsub {*}$args]
}
interp eval job [list set agentJobID [dict get $host agentJobID]]
interp eval job [list set userJobName [dict get $host userJobName]]
interp eval job [list set passwordInfo {}]
interp eval job {set startTime {}; set lineNumber 0}

set code [catch {interp eval job [readFile $jobFile]} message]
close $callsChannel
if {$code} {
    puts stderr "job script failed: $message"
    exit 1
}
exit 0
