// The Implement page's logic: the implementation files the session's
// recommendations call for, planned by the model's generator (ZEIM_Implement,
// as the tuning road plans them) and listed one row per file (its title,
// and its location, the one editable cell), and Generate Files, the
// generator writing them.
//
// Where the files go: the directory the setting implement_directory names
// (unset: the program's default directory, the demo setting's with
// `zeui DIR`, else the working directory); the Location column's heading
// names it and the status bar says it after Generate Files. A location is
// a plain file name in it. A typed location the generator could not write
// to (empty, a path, a "$" or "..") or that another row already holds is
// refused when the edit ends (23270, 23275; the editor stays open); a
// default name the generator would refuse is that row's failure alone. An
// existing file is replaced only after the user agreed (23271); a link, a
// directory or a device at a file's place is refused for that file (the
// others are written), and every file is owner-only.
//
// GUI thread only.
#pragma once

#include <memory>
#include <string>

class ZEIM_Implement;
class ZEIM_ImplFileHeader;
class ZEUI_Document;
class ZEUI_EditList;

class ZEUI_ImplementLogic {
public:
    // The rows go into list (the page's list control's state);
    // defaultDirectory is used when the setting names none ("": the
    // working directory).
    ZEUI_ImplementLogic(ZEUI_Document& document, ZEUI_EditList& list, const std::string& defaultDirectory = "");
    ~ZEUI_ImplementLogic();
    ZEUI_ImplementLogic(const ZEUI_ImplementLogic&) = delete;
    ZEUI_ImplementLogic& operator=(const ZEUI_ImplementLogic&) = delete;

    // A new generator plans the session's files (error pattern, context
    // 23230; nothing unless the analysis is complete) and the list shows
    // them with their default locations; clears the document's mark.
    void Init();
    // Init when the document marked the page stale. True when it did.
    bool RefreshIfStale();
    // Generate Files is enabled: at least one file is listed.
    bool GenerateEnabled() const;
    // What the page says above the list when the session's analysis plans
    // no files: 23376 when the session changed after its last analysis,
    // 23377 without a complete one; empty after a complete analysis.
    std::string NoticeText() const;
    // The header a row shows.
    const ZEIM_ImplFileHeader& Header(int row) const;
    // The end of an edit of row's location: a name the files can take is
    // stored in the row's header and cell (true); another is refused with
    // 23270, one that another row holds with 23275 (false).
    bool SetLocation(int row, const std::string& text);
    // Generate Files: refused while any process runs (23020) and for an
    // incomplete analysis (23115); with rejected recommendations the
    // question 23116 (Cancel writes nothing); then the generator writes
    // every listed file (error pattern, context 23177). Files refused one
    // by one leave the others written: 23278 says how many were written
    // and names those that were not (the details say why); when every
    // file was kept at the user's word, 23279 says that nothing was
    // written. The status bar names the directory when a file was
    // written. True when every file was written or kept.
    bool GenerateFiles();
    // The directory the files go to.
    std::string OutputDirectory() const;

private:
    // Says what the last Generate Files wrote (see GenerateFiles).
    void ReportOutcome();

    ZEUI_Document& m_document;
    ZEUI_EditList& m_list;
    const std::string m_defaultDirectory;
    std::unique_ptr<ZEIM_Implement> m_generator;
};
