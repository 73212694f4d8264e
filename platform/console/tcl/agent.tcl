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
#   clients       {{name OSName OSVersion} ...}: the shared clients the host
#                 serves, reported by initialRefresh with updateClients
#                 (none: no such report)
#   clientProducts {{clientName {{name label version size OSName} ...}} ...}:
#                 the clients' products, the report's optional last word
#   sharedServer configurationVersion conflictResolution configurations:
#                 the host's configuration, reported by initialRefresh with
#                 con_setIsSharedCorvanServer, con_setVersion,
#                 con_setConflictResolution ({administrator mandatory
#                 sharing} words) and con_setAllConfigurations ({{name
#                 OSName {words} {products} {clientNames}} ...}), each only
#                 when its key is there
#   agentJobID    the agent job the job script runs as (default 1)
#   userJobName   the job's name (default "job")
#   instances     {{sid identifier state archiveMode} ...}; state a word
#                 of setDatabaseState (Down Nomount Mount Open Unknown)
#   tablespaces   {sid:identifier {{name free total largest {text ...}} ...} ...}
#   listeners     {{protocol ...} ...}
#   releases      {location releaseInfo ...}; an unknown location is "invalid"
#   peers         {rpcAddress hostName ...}: the hosts a package goes to
#   packages      {packageName packageNumber ...}
#   sqlClient     the database client executeSql runs, as an argument list
#                 (program first); it takes the service, the user and
#                 "--commit" as arguments, the password on the first line of
#                 its standard input and the script after it (kvsql)
#   connections   {sid:identifier {service user passwordFile} ...}: how
#                 executeSql logs on to an instance; the password is the
#                 first line of the file
#
# The job script runs in a safe child interpreter that holds the agent's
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
# file is made, no program run, except the database client of executeSql.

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
    sqlClient {} connections {}
} [readFile $descriptionFile]]

# "agent.calls" is made afresh and never written through a name planted in
# the work directory: an existing regular file is removed first (a hard link
# to another file loses only its name here), anything else (a link, a FIFO,
# a directory) is refused, and the new file is made with EXCL, which refuses
# whatever takes the name meanwhile. It is its owner's alone (0600): the
# calls hold the response files' text, where silent installs keep passwords.
if {![catch {file lstat agent.calls calls}]} {
    if {$calls(type) ne "file"} {
        puts stderr "agent.calls is a $calls(type), not a regular file: refused"
        exit 2
    }
    file delete agent.calls
}
set callsChannel [open agent.calls {WRONLY CREAT EXCL} 0600]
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

# The options of a command's argument list as a dictionary: each of
# `valued` with the word after it (empty when absent), each of `flags` 1
# when present, else 0; any other word is refused.
proc parseOptions {arguments valued flags} {
    set options {}
    foreach name $valued { dict set options $name {} }
    foreach name $flags { dict set options $name 0 }
    for {set i 0} {$i < [llength $arguments]} {incr i} {
        set word [lindex $arguments $i]
        if {$word in $flags} {
            dict set options $word 1
        } elseif {$word in $valued && $i + 1 < [llength $arguments]} {
            dict set options $word [lindex $arguments [incr i]]
        } else {
            error "unknown option [list $word]"
        }
    }
    return $options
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
# executeSql -script text -sid sid -identifier identifier ?-commit?: the
# script runs through the host's database client (sqlClient) on the
# instance's connection (connections); the answer is the client's report,
# a failure an error carrying it.
proc executeSql {args} {
    record executeSql {*}$args
    set options [parseOptions $args {-script -sid -identifier} {-commit}]
    set key "[dict get $options -sid]:[dict get $options -identifier]"
    instanceIndex [list -sid [dict get $options -sid] -identifier [dict get $options -identifier]]
    if {[llength [dict get $::host sqlClient]] == 0} {
        error "executeSql: no database client configured on agent [dict get $::host name]"
    }
    if {![dict exists $::host connections $key]} {
        error "executeSql: no connection configured for instance $key"
    }
    lassign [dict get $::host connections $key] service user passwordFile
    set command [list {*}[dict get $::host sqlClient] $service $user]
    if {[dict get $options -commit]} {
        lappend command --commit
    }
    # Every word is an argument of the client: none may read as a redirection.
    foreach word $command {
        if {[regexp {^([<>|&]|2>)} $word]} {
            error "executeSql: refused client argument [list $word]"
        }
    }
    # The password goes on the client's standard input, never on its
    # command line nor into agent.calls.
    set password [lindex [split [readFile $passwordFile] \n] 0]
    set failed [catch {exec {*}$command << "$password\n[dict get $options -script]" 2>@1} report]
    unset password
    if {$failed} {
        regsub {\n?child process exited abnormally$} $report {} report
        error $report
    }
    return $report
}

proc putFile {peer args} { record putFile $peer {*}$args }
proc getFile {peer args} { record getFile $peer {*}$args }
proc executeProgram {program args} { record executeProgram $program {*}$args; return }
# What an agent reports of its host when asked for a first picture: the host,
# its installations, the shared clients it serves (with their products), its
# database instances (none when it names none) with their tablespaces and
# listeners, and its configuration (shared-server number, version,
# conflict resolution, shared configurations). Each report other than the
# host's and the databases' is sent only when the description has its key.
proc initialRefresh {} {
    record initialRefresh
    set h $::host
    set name [dict get $h name]
    toConsole [list updateHost $name \
        [list [dict get $h rpc] [dict get $h ftp] [dict get $h os] [dict get $h osVersion]]]
    if {[dict exists $h installations]} {
        toConsole [list updateInstallations $name [dict get $h installations]]
    }
    if {[dict exists $h clients]} {
        set report [list updateClients $name full [dict get $h clients]]
        if {[dict exists $h clientProducts]} {
            lappend report [dict get $h clientProducts]
        }
        toConsole $report
    }
    lassign [databaseInfo] databases listeners
    toConsole [list updateDatabases $name $databases $listeners]
    foreach {key command} {
        sharedServer con_setIsSharedCorvanServer
        configurationVersion con_setVersion
        conflictResolution con_setConflictResolution
        configurations con_setAllConfigurations
    } {
        if {[dict exists $h $key]} {
            toConsole [list $command $name [dict get $h $key]]
        }
    }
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

# A safe interpreter: a job script reaches the host only through the agent
# commands (no exec, open, file, source or cd of its own). Its standard
# output is the agent's, where every console-bound text goes anyway.
interp create -safe job
interp share {} stdout job
interp share {} stderr job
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
