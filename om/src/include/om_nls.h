// Language texts of the distribution object model.
//
// Every user-visible text of the object model (message templates, labels of
// the task controls, the console retry box) is a numbered string of the
// language catalogue "dpkdata<language>.txt": lines of an id, a tab and the
// text ("\n", "\t" and "\\" stand for a line end, a tab and a backslash;
// lines starting with '#' are comments). The language symbol is the setting
// "LANGUAGE" of the key "SOFTWARE\CORVAN" (default "us"); when its catalogue
// is missing the American one, "dpkdataus.txt", is used after a notice.
// Catalogues are looked for in the directory named by the environment
// variable DPK_TEXT_DIR, else beside libdpk.so.
#pragma once

#include <string>
#include <vector>

// The one-time set-up: global locale (the user's default), language symbol,
// catalogue with its fallback. Later calls do nothing, also after a failed
// set-up. Raises OMMessage 0 when no language is known or neither catalogue
// can be read (after a notice through the prompt hook).
void nlsInitialize();

// The string of `id`: id 0 is the built-in "Could not get NLS information.";
// ids 0..300 are cached after their first lookup, higher ids are looked up
// each time. At most 255 bytes (cut at a character boundary). A missing id
// raises OMMessage 146 with the id as argument.
std::string nlsString(long id);

// The language symbol that names the catalogue ("us").
std::string nlsLanguage();

// How many lookups went to the loaded catalogue rather than the cache (to
// show that the cache works).
long nlsCatalogueLookups();

// Reads a catalogue file: its entries in file order, and the ids that occur
// more than once in `duplicates`. False when the file cannot be read.
struct NlsEntry {
    long id;
    std::string text;
};
bool nlsReadCatalogue(const std::string& path, std::vector<NlsEntry>* entries, std::vector<long>* duplicates);

// Drops the set-up, the catalogue and the cache, so that the next lookup
// sets up again (used when the object model is started afresh).
void nlsReset();
