// ZETU_Output: the report files of one zetune run, written so that nothing
// planted in the demo directory can redirect or block them. The report
// writer writes into a private staging directory inside the demo directory
// (.zetune-XXXXXX: mode 0700, an unpredictable name, locked while the run
// lives, so a later run removes it should this one not end; see
// zetu_scratch.h); publishing makes each file owner-only and renames it into
// the demo directory under its final name without replacing anything
// already there, so a link, a FIFO or a file of that name is refused
// instead of being followed, opened or overwritten. Until Keep(), the
// destructor removes the files it published; it always removes the staging
// directory, so a run that fails leaves no report behind.
//
// Before the session is committed, the staging directory gets a file
// naming the session (ZETU_OUTPUT_SESSION): a run killed while it publishes
// leaves its staging directory with the files not yet published and that
// name, and the next run publishes them once the repository shows that the
// session was committed (zetu_finish_publications).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "zetu_scratch.h"

class ZETU_Output {
public:
    // Makes the staging directory inside dir. Failure: 12204 (dir and the
    // system's reason) and ZEEX_Error.
    explicit ZETU_Output(std::string dir);
    ~ZETU_Output();
    ZETU_Output(const ZETU_Output&) = delete;
    ZETU_Output& operator=(const ZETU_Output&) = delete;

    // Refuses (12202 with the path, ZEEX_Error) when anything at all stands
    // at dir/name: zetune checks its names before it changes anything.
    void CheckFree(const std::string& name) const;
    // CheckFree for every name staged so far: the last check before the
    // session is committed, so that the publication after it meets nothing.
    void CheckStagedFree() const;
    // The path at which the report writer writes the file name.
    std::string Staged(const std::string& name);
    // Moves the file at path (written into Scratch) to the staging
    // directory under name, to be published with the others. Failure: 12204
    // and ZEEX_Error.
    void Adopt(const std::string& path, const std::string& name);
    // A private directory inside the staging directory for a writer that
    // chooses its own file names (made once, mode 0700; never published).
    std::string Scratch();
    // Moves every staged file to dir under its name, owner-only, replacing
    // nothing; returns the final paths in the order staged. Something in the
    // way: 12202 with its path; another failure: 12204; both ZEEX_Error,
    // with the files published so far removed again.
    std::vector<std::string> Publish();
    // Writes ZETU_OUTPUT_SESSION into the staging directory: the files
    // staged are those of the session id named name, which is about to be
    // committed. Failure: 12204 and ZEEX_Error.
    void ForSession(long id, const std::string& name);
    // The published files stay when this object goes.
    void Keep() { m_keep = true; }

private:
    std::string m_dir;
    std::string m_staging;
    std::vector<std::string> m_names;
    std::vector<std::string> m_published;
    bool m_keep = false;
    int m_lock = -1;  // holds the staging directory's lock
};

// What zetu_finish_publications did with one staging directory that a run
// which did not end left.
struct ZETU_Leftover {
    std::string staging;  // its path
    std::string session;  // the session it names; empty when none
    // Removed: no session named, or one the repository does not hold.
    bool removed = false;
    // The files published now, by their final paths.
    std::vector<std::string> published;
    // When a file could not be published: the path in the way (or that
    // failed) and the system's reason (empty for a path in the way); the
    // staging directory stays, with the files not yet published.
    std::string blocked;
    std::string reason;
    long waiting = 0;  // the files left in the staging directory
};

// Finishes what runs which did not end left in dir: every staging
// directory of this user that no running program holds is taken (locked
// while it is worked on). One whose session committed(id, name) confirms
// has its files published as Publish() publishes them (owner-only,
// replacing nothing) and is removed; should a file meet anything in its
// way, the directory stays with the files not yet published, for a later
// run. One without a session, or whose session the repository does not
// hold (killed before its commit), is removed. Returns one entry per
// directory taken.
std::vector<ZETU_Leftover> zetu_finish_publications(const std::string& dir,
                                                    const std::function<bool(long, const std::string&)>& committed);
