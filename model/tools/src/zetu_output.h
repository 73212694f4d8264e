// ZETU_Output: the report files of one zetune run, written so that nothing
// planted in the demo directory can redirect or block them. The report
// writer writes into a private staging directory inside the demo directory
// (mode 0700, made with an unpredictable name); publishing makes each file
// owner-only and renames it into the demo directory under its final name
// without replacing anything already there, so a link, a FIFO or a file of
// that name is refused instead of being followed, opened or overwritten.
// Until Keep(), the destructor removes the files it published and the
// staging directory, so a run that fails leaves no report behind.
#pragma once

#include <string>
#include <vector>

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
    // The published files stay when this object goes.
    void Keep() { m_keep = true; }

private:
    std::string m_dir;
    std::string m_staging;
    std::vector<std::string> m_names;
    std::vector<std::string> m_published;
    bool m_keep = false;
};
