// The message catalogue: the texts of the numbered messages of one language,
// read from the file zetxt_<language>.txt that lies beside libzeut.so (in the
// build tree and when installed). Each line is an id, a tab and the text; in
// the text "\n" stands for a line break, "\t" for a tab and "\\" for a
// backslash. Empty lines and lines starting with '#' are ignored.
//
// The start-up loads the catalogue of the configured language
// (zeut_apply_settings); the catalogue reads no setting itself. When nothing
// was loaded, the first lookup loads the shipped "us" one. Not thread-safe while (re)loading; lookups after the
// load only read.
#pragma once

class ZEST_String;

class ZETX_Catalogue {
public:
    // Loads zetxt_<language>.txt from LibraryDirectory(), replacing the
    // current catalogue. Returns the number of texts, or -1 when the file
    // cannot be read (the catalogue is then empty).
    static long Load(const char* language);
    // Loads the catalogue of `language` (any letter case), or the shipped
    // "us" one when that language has none. Returns what Load returns.
    static long LoadForLanguage(const char* language);
    // Loads a catalogue from an explicit path, as Load does.
    static long LoadFile(const char* path);
    // The text of id (escapes translated), or null when the catalogue has
    // none. Loads "us" first when nothing was loaded yet.
    static const char* Text(long id);
    // The language and the path of the current catalogue (empty before a
    // load).
    static const char* Language();
    static const char* Path();
    // The directory that holds libzeut.so, without a trailing slash.
    static const char* LibraryDirectory();

    // Checks a catalogue file: lines that are neither empty, a comment nor
    // "id<TAB>text" with a positive id, and ids given twice. Each problem is
    // described in report, one line each. Returns the number of problems,
    // or -1 when the file cannot be read.
    static long Check(const char* path, ZEST_String& report);
};
