# The management console's Tcl start file, sourced by every interpreter of
# the distribution controls from the console directory.
#
# zask_processTcl (run once by the usage thread) reads the agents' reports
# from the channel the host names in the environment variable
# KITVANE_AGENT_REPORTS (a file, or a named pipe the console writes) and
# evaluates each complete command in a child interpreter that holds only
# the report commands, `set`, `puts`, `close` and an `open` that appends to
# files of the console's output directory only: a report cannot open other
# files, run programs, loop or reach the credential commands. Authenticating
# the agents that write to the channel is the console's duty.
#
# A report can neither end nor stall the console: one longer than the size
# limit is refused before it is evaluated (it is never held whole), one that
# nests command substitutions or array indexes deeper than the nesting limit
# is refused before Tcl parses it, a report's values and the variables it
# reads are bounded by the same size, and Tcl's own limits end a report that
# runs too long or too many commands.
# A refused report is written to standard error with the line it began on,
# and the next one is read; the reports taken and refused are counted
# (zask_reportTally, which a report may call).

# Commands a report may use: the agent-report and agent-job commands.
set zask_reportCommands {
    addHost updateHost updateInstallations updateTablespaces updateDatabases
    setDatabaseState setHostState updateClients updateRelease
    con_setIsSharedCorvanServer con_setVersion con_setConflictResolution
    con_setAllConfigurations con_createPackageVolumeCallback con_setPackageProgress
    jb_runAt jb_logMessage jb_runDone jb_setAgentJobStatus jb_logAgentJob
    jb_setAgentJobGone jb_setAgentJobReset jb_getUnfinishedAgentJobListForHost
}

# A limit of the reports: the whole number the host names in the environment
# variable `variable`, else `default` (also for a value that is not a whole
# number from 1 up).
proc zask_limit {variable default} {
    global env
    if {[info exists env($variable)] && [string is digit -strict $env($variable)]
            && [scan $env($variable) %lld value] == 1 && $value > 0} {
        return $value
    }
    return $default
}

# The report limits, read when zask_processTcl starts:
#   size     KITVANE_REPORT_SIZE_LIMIT    characters of one report (1 MiB);
#            also the largest value a report may set and the most characters
#            its variable reads may bring
#   time     KITVANE_REPORT_MILLISECONDS  how long one report may run (10 s)
#   commands KITVANE_REPORT_COMMANDS      commands one report may run (10,000)
#   nesting  KITVANE_REPORT_NESTING       command substitutions and array
#            indexes open inside one another (1,000)
proc zask_reportLimits {} {
    dict create size [zask_limit KITVANE_REPORT_SIZE_LIMIT 1048576] \
        time [zask_limit KITVANE_REPORT_MILLISECONDS 10000] \
        commands [zask_limit KITVANE_REPORT_COMMANDS 10000] \
        nesting [zask_limit KITVANE_REPORT_NESTING 1000]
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

# The `open` of a report's child: appends only ("a"), only to a file
# directly inside the output directory, named by one path component that is
# neither "." nor ".." (the agent chooses part of the name, so anything else
# could reach any file the console can write), and only a regular file, never
# through a link planted there (zask_appendNoFollow). The channel is handed to the
# child, which writes and closes it (an execute-SQL job's remote block opens,
# writes and closes in three reports); at most 16 stay open, the oldest
# closed to make room.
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
    zask_keepChannels $child 15
    set channel [zask_appendNoFollow [file join $directory $name]]
    interp transfer {} $channel $child
    lappend ::zask_report(channels) $channel
    return $channel
}

# Opens the regular file `path` to append, never through a link and never
# waiting (a FIFO): a name that does not exist is made with EXCL, which
# refuses whatever takes the name meanwhile (a link too); an existing one
# must be a regular file, and the opened descriptor must be that very file
# (/proc/self/fd), so a link swapped in between the check and the open is
# refused before anything is written.
proc zask_appendNoFollow {path} {
    if {[catch {file lstat $path before}]} {
        set channel [open $path {WRONLY APPEND CREAT EXCL NONBLOCK}]
        file lstat $path before
    } elseif {$before(type) ne "file"} {
        error "a report may only append to a regular file, not to the $before(type) [file tail $path]"
    } else {
        set channel [open $path {WRONLY APPEND NONBLOCK}]
    }
    if {![regexp {^file([0-9]+)$} $channel -> descriptor]
            || [catch {file stat /proc/self/fd/$descriptor opened}]
            || $opened(type) ne "file" || $opened(dev) != $before(dev) || $opened(ino) != $before(ino)} {
        close $channel
        error "a report may only append to a regular file, not to [file tail $path]: it changed while it was opened"
    }
    fconfigure $channel -blocking 1
    return $channel
}

# Closes the oldest of the output files the reports left open until at
# most `count` are open.
proc zask_keepChannels {child count} {
    global zask_report
    set open {}
    set live [interp invokehidden $child file channels]
    foreach channel $zask_report(channels) {
        if {$channel in $live} {
            lappend open $channel
        }
    }
    while {[llength $open] > $count} {
        interp eval $child [list close [lindex $open 0]]
        set open [lrange $open 1 end]
    }
    set zask_report(channels) $open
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

# The child interpreter of the reports, with the reader's state and limits
# (zask_report) made afresh: every command of a safe interpreter
# hidden, then aliases of the report commands, `open` (zask_openOutput),
# `set` (zask_setVariable) and the read trace of its variables; `puts` and
# `close` exposed again (a safe interpreter has no standard channels, so
# they reach only the output files a report opened).
proc zask_reportInterpreter {} {
    global zask_reportCommands zask_report
    array unset zask_report
    array set zask_report [list limits [zask_reportLimits] partial "" line 0 skipping 0 \
        continued 0 ended 0 read 0 channels {} held {} heldTotal 0 taken 0 refused 0]
    zask_resetReport
    set child [interp create -safe]
    foreach name [interp eval $child {info commands}] {
        interp hide $child $name
    }
    foreach name {puts close} {
        interp expose $child $name
    }
    foreach name $zask_reportCommands {
        interp alias $child $name {} $name
    }
    interp alias $child open {} zask_openOutput $child
    interp alias $child set {} zask_setVariable $child
    interp alias $child zask_variableRead {} zask_variableRead $child
    interp alias $child zask_reportTally {} zask_reportTally
    return $child
}

# The `set` of a report. The child keeps its variables from report to report
# (a remote block sets a channel in one report and writes to it in the
# next), so their names and values together may hold at most the size
# limit; every variable made counts its reads (zask_variableRead).
proc zask_setVariable {child args} {
    global zask_report
    if {[llength $args] == 1} {
        return [interp invokehidden $child set [lindex $args 0]]
    }
    if {[llength $args] != 2} {
        error {wrong # args: should be "set varName ?newValue?"}
    }
    lassign $args name value
    if {[string first :: $name] >= 0} {
        error "a report may set only its own variables, not $name"
    }
    set size [dict get $zask_report(limits) size]
    set held [expr {[string length $name] + [string length $value]}]
    set before 0
    if {[dict exists $zask_report(held) $name]} {
        set before [dict get $zask_report(held) $name]
    }
    if {$zask_report(heldTotal) - $before + $held > $size} {
        error "the reports' variables may not hold more than $size characters"
    }
    set new [expr {![interp invokehidden $child info exists $name]}]
    set value [interp invokehidden $child set $name $value]
    if {$new} {
        interp invokehidden $child trace add variable $name read zask_variableRead
    }
    dict set zask_report(held) $name $held
    incr zask_report(heldTotal) [expr {$held - $before}]
    return $value
}

# The read trace of a report's variables: a report may read at most the
# size limit in characters from its variables, so that no word of it
# (`$a$a$a...`) can build a value the console cannot hold.
proc zask_variableRead {child name element operation} {
    global zask_report
    if {$element ne ""} {
        append name ( $element )
    }
    incr zask_report(read) [string length [interp invokehidden $child set $name]]
    set size [dict get $zask_report(limits) size]
    if {$zask_report(read) > $size} {
        error "a report may not read more than $size characters from its variables"
    }
}

# The nesting of a report. Tcl parses a command substitution ([...]) and an
# array index ($name(...)) by recursion on the C stack, `info complete` as
# much as the evaluation, so a report that opens them inside one another
# thousands of times would end the console before any limit of evaluation
# applies. The scanner follows the text as Tcl's parser reads it (commands,
# comments, words, braces, quotes, backslashes, variable names) and counts
# the substitutions and indexes open at each character; it is fed the report
# as it arrives, and its state (a dict) is returned for the next piece.
#
# The state: `frames`, the frames open below the current one; `kind` and
# `at`, the current frame: T the report's own script and S a command
# substitution (at cmd, gap, word or comment), Q a quoted word, B a braced
# word (at its brace level), I an array index, V a variable name (at start,
# name, colon, colons or brace); `escaped`, a backslash before the next
# character; `depth`, the S and I frames open; `deepest`.
proc zask_nestingStart {} {
    dict create frames {} kind T at cmd escaped 0 depth 0 deepest 0
}

# Scans `text` from `state`; returns the new state, where the scan stops
# once the nesting is deeper than `limit`.
proc zask_scanNesting {state text limit} {
    dict with state {}
    # In pieces, so that a refusal early in a long text splits little of it.
    for {set from 0} {$from < [string length $text] && $deepest <= $limit} {incr from 4096} {
        foreach c [split [string range $text $from [expr {$from + 4095}]] ""] {
            while 1 {
                if {$escaped} {
                    set escaped 0
                    if {$kind in {T S} && $at ne "comment"} {
                        if {$c ne "\n"} {
                            set at word
                        } elseif {$at eq "word"} {
                            set at gap
                        }
                    }
                    break
                }
                switch -- $kind {
                    T - S {
                        if {$at eq "comment"} {
                            if {$c eq "\\"} {
                                set escaped 1
                            } elseif {$c eq "\n"} {
                                set at cmd
                            }
                        } elseif {$c eq "\\"} {
                            set escaped 1
                        } elseif {$c in {" " "\t" "\r" "\v" "\f"}} {
                            if {$at eq "word"} {
                                set at gap
                            }
                        } elseif {$c eq "\n" || $c eq ";"} {
                            set at cmd
                        } elseif {$c eq "\]" && $kind eq "S"} {
                            lassign [lindex $frames end] kind at
                            set frames [lreplace $frames[set frames {}] end end]
                            incr depth -1
                        } elseif {$at eq "word"} {
                            if {$c eq "\["} {
                                lappend frames [list $kind $at]
                                set kind S
                                set at cmd
                                incr depth
                            } elseif {$c eq "\$"} {
                                lappend frames [list $kind $at]
                                set kind V
                                set at start
                            }
                        } elseif {$c eq "#" && $at eq "cmd"} {
                            set at comment
                        } elseif {$c eq "\{"} {
                            lappend frames [list $kind gap]
                            set kind B
                            set at 1
                        } elseif {$c eq "\""} {
                            lappend frames [list $kind gap]
                            set kind Q
                            set at ""
                        } else {
                            # The first character of a bare word: taken as one.
                            set at word
                            continue
                        }
                    }
                    B {
                        if {$c eq "\\"} {
                            set escaped 1
                        } elseif {$c eq "\{"} {
                            incr at
                        } elseif {$c eq "\}" && [incr at -1] == 0} {
                            lassign [lindex $frames end] kind at
                            set frames [lreplace $frames[set frames {}] end end]
                        }
                    }
                    Q - I {
                        if {$c eq "\\"} {
                            set escaped 1
                        } elseif {($kind eq "Q" && $c eq "\"") || ($kind eq "I" && $c eq ")")} {
                            if {$kind eq "I"} {
                                incr depth -1
                            }
                            lassign [lindex $frames end] kind at
                            set frames [lreplace $frames[set frames {}] end end]
                        } elseif {$c eq "\["} {
                            lappend frames [list $kind $at]
                            set kind S
                            set at cmd
                            incr depth
                        } elseif {$c eq "\$"} {
                            lappend frames [list $kind $at]
                            set kind V
                            set at start
                        }
                    }
                    V {
                        # Tcl's variable names: letters, digits, underscores (of
                        # a character's low byte) and runs of two colons or more;
                        # ${...} up to the first close brace; a name (even an
                        # empty one) followed by "(" opens an index.
                        if {$at eq "brace"} {
                            if {$c eq "\}"} {
                                lassign [lindex $frames end] kind at
                                set frames [lreplace $frames[set frames {}] end end]
                            }
                            break
                        }
                        if {$c eq "\{" && $at eq "start"} {
                            set at brace
                            break
                        }
                        if {$c eq ":"} {
                            set at [expr {$at in {colon colons} ? "colons" : "colon"}]
                            break
                        }
                        if {$at ne "colon"} {
                            if {$c eq "("} {
                                set kind I
                                set at ""
                                incr depth
                                break
                            }
                            scan $c %c code
                            if {[string match {[A-Za-z0-9_]} [format %c [expr {$code & 0xFF}]]]} {
                                set at name
                                break
                            }
                        }
                        # The name ended before this character.
                        lassign [lindex $frames end] kind at
                        set frames [lreplace $frames[set frames {}] end end]
                        continue
                    }
                }
                break
            }
            if {$depth > $deepest} {
                set deepest $depth
                if {$deepest > $limit} {
                    break
                }
            }
        }
    }
    dict create frames $frames kind $kind at $at escaped $escaped depth $depth deepest $deepest
}

# Raises the refusal of a report whose deepest nesting is over the limit.
proc zask_checkNesting {deepest} {
    set nesting [dict get $::zask_report(limits) nesting]
    if {$deepest > $nesting} {
        error "the report nests substitutions deeper than $nesting levels"
    }
}

# The nesting of the whole `text`, checked only when it holds more openers
# than the limit (fewer cannot nest deeper).
proc zask_checkTextNesting {text} {
    set nesting [dict get $::zask_report(limits) nesting]
    if {[regexp -all {[[(]} $text] > $nesting} {
        zask_checkNesting [dict get [zask_scanNesting [zask_nestingStart] $text $nesting] deepest]
    }
}

# Evaluates one report in the child under Tcl's limits (time and commands)
# and returns its result, or raises the error that refused it.
proc zask_evaluateReport {child text} {
    global zask_report
    set limits $zask_report(limits)
    if {[string length $text] > [dict get $limits size]} {
        error "the report is longer than [dict get $limits size] characters"
    }
    zask_checkTextNesting $text
    set zask_report(read) 0
    set end [expr {[clock milliseconds] + [dict get $limits time]}]
    interp limit $child time -seconds [expr {$end / 1000}] -milliseconds [expr {$end % 1000}]
    interp limit $child commands \
        -value [expr {[interp invokehidden $child info cmdcount] + [dict get $limits commands]}]
    set code [catch {interp eval $child $text} result]
    interp limit $child time -seconds {} -milliseconds {}
    interp limit $child commands -value {}
    if {$code != 0} {
        error $result
    }
    return $result
}

# Writes the refusal of the report that began on line `line`, and counts it.
proc zask_refuseReport {line reason} {
    global zask_report
    incr zask_report(taken)
    incr zask_report(refused)
    puts stderr "agent report at line $line refused: $reason"
}

# The tally of the reports before the one running: "taken refused", the
# reports evaluated or refused, and those refused. A host's own last report
# reads it to tell its user how many of the agent's reports were lost.
proc zask_reportTally {} {
    global zask_report
    return "$zask_report(taken) $zask_report(refused)"
}

# The reader of the report channel: the text not yet ended by a newline
# (`partial`), the report being assembled (`command`, `length` characters
# long, begun on line `first`; `string length` would count them again at
# every line), the lines read, whether the rest of an overlong line is being
# skipped, and how much completeness checking the report has cost.
proc zask_resetReport {} {
    global zask_report
    set zask_report(command) ""
    set zask_report(length) 0
    set zask_report(first) [expr {$zask_report(line) + 1}]
    set zask_report(scanned) 0
    set zask_report(checked) 0
    set zask_report(openers) 0
    set zask_report(nesting) {}
}

# True when the report being assembled is a complete command. A command
# that was not complete can become complete only through a line that holds
# a closing "}", "]" or '"', or after a line that ended in a backslash, so
# only then is it checked. Each check reads the whole report, so once the
# checks of one report have read 256 times the size limit, a report is
# checked only when it has grown by a sixteenth since its last check (or
# at the channel's end): the work stays bounded however the report is cut
# into lines.
proc zask_reportComplete {line atEnd} {
    global zask_report
    set length $zask_report(length)
    if {!$atEnd} {
        if {$zask_report(checked) > 0 && !$zask_report(continued) && ![regexp {[\]\}"]} $line]} {
            return 0
        }
        if {$zask_report(scanned) > 256 * [dict get $zask_report(limits) size]
                && $length < $zask_report(checked) + $zask_report(checked) / 16} {
            return 0
        }
    }
    incr zask_report(scanned) $length
    set zask_report(checked) $length
    info complete $zask_report(command)
}

# Takes one line of the channel: the report it completes is evaluated (or
# refused), a report grown over the size limit is refused.
proc zask_takeLine {child line} {
    global zask_report
    incr zask_report(line)
    if {$zask_report(skipping)} {
        # The end of a line that was refused for its length.
        set zask_report(skipping) 0
        zask_resetReport
        return
    }
    if {$zask_report(command) eq ""} {
        set zask_report(first) $zask_report(line)
        set zask_report(continued) 0
    }
    append zask_report(command) $line "\n"
    incr zask_report(length) [expr {[string length $line] + 1}]
    set size [dict get $zask_report(limits) size]
    if {$zask_report(length) > $size} {
        zask_refuseReport $zask_report(first) "the report is longer than $size characters"
        zask_resetReport
        return
    }
    if {[catch {zask_followNesting $line} message]} {
        zask_refuseReport $zask_report(first) $message
        zask_resetReport
        return
    }
    set complete [zask_reportComplete $line 0]
    set zask_report(continued) [regexp {\\$} $line]
    if {$complete} {
        zask_runReport $child
    }
}

# Follows the nesting of the report being assembled, its `line` just added,
# before anything parses it: nothing while the report holds no more "[" and
# "(" than the limit; then its whole text once, and each later line as it
# comes.
proc zask_followNesting {line} {
    global zask_report
    set nesting [dict get $zask_report(limits) nesting]
    if {$zask_report(nesting) eq ""} {
        incr zask_report(openers) [regexp -all {[[(]} $line]
        if {$zask_report(openers) <= $nesting} {
            return
        }
        set zask_report(nesting) [zask_scanNesting [zask_nestingStart] $zask_report(command) $nesting]
    } else {
        set zask_report(nesting) [zask_scanNesting $zask_report(nesting) "$line\n" $nesting]
    }
    zask_checkNesting [dict get $zask_report(nesting) deepest]
}

proc zask_runReport {child} {
    global zask_report
    if {[catch {zask_evaluateReport $child $zask_report(command)} message]} {
        zask_refuseReport $zask_report(first) $message
    } elseif {[string trim $zask_report(command)] ne ""} {
        # A blank line is no report.
        incr zask_report(taken)
    }
    zask_resetReport
}

# The channel's readable handler: reads what is there (at most 64 KiB),
# takes its lines, and refuses a report whose line is still being read when
# it has outgrown the size limit (the rest of that line is then skipped as
# it comes, never held).
proc zask_readReports {channel child} {
    global zask_report
    set lines [split $zask_report(partial)[read $channel 65536] "\n"]
    set zask_report(partial) [lindex $lines end]
    foreach line [lrange $lines 0 end-1] {
        zask_takeLine $child $line
    }
    if {[eof $channel]} {
        if {$zask_report(partial) ne ""} {
            zask_takeLine $child $zask_report(partial)
        }
        if {$zask_report(command) ne ""} {
            if {[zask_reportComplete "" 1]} {
                zask_runReport $child
            } else {
                zask_refuseReport $zask_report(first) "the channel ended inside the report"
            }
        }
        set zask_report(ended) 1
        return
    }
    if {$zask_report(skipping)} {
        set zask_report(partial) ""
        return
    }
    set size [dict get $zask_report(limits) size]
    if {$zask_report(length) + [string length $zask_report(partial)] > $size} {
        zask_refuseReport $zask_report(first) "the report is longer than $size characters"
        set zask_report(partial) ""
        set zask_report(skipping) 1
        zask_resetReport
    }
}

# The readable handler itself: a failure of the reader (never of a report,
# which is refused) ends the reading instead of leaving it waiting.
proc zask_takeReports {channel child} {
    if {[catch {zask_readReports $channel $child} message]} {
        puts stderr "agent reports ended: $message"
        set ::zask_report(ended) 1
    }
}

proc zask_processTcl {} {
    global env zask_report
    if {![info exists env(KITVANE_AGENT_REPORTS)]} {
        error "no agent report channel: KITVANE_AGENT_REPORTS is not set"
    }
    set channel [open $env(KITVANE_AGENT_REPORTS) r]
    fconfigure $channel -blocking 0
    set child [zask_reportInterpreter]
    fileevent $channel readable [list zask_takeReports $channel $child]
    vwait zask_report(ended)
    close $channel
    interp delete $child
    zask_endOfReports
}
