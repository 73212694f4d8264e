// The source texts of the floating-point literals of a parsed statement, as
// the parser keeps them (ZEPR_Parser::Number_texts), and the formatter's
// lookup of them: a double does not hold every digit of a long literal
// (999999999999999999999999999 reads as 1e27), so the formatter writes such
// a literal as it was written. A statement keeps the texts of the tree it
// parsed; a file parse lends the texts of the statement it is handing to
// its callback to every formatter on the thread until the callback returns.
#pragma once

#include <vector>

#include "zepr_tree.h"

// The texts lent by the file parse whose callback is running on this thread
// (the innermost one); null outside a callback.
const std::vector<zepr_number_text>* zesm_lent_number_texts();

// Lends texts to the formatters of this thread for its lifetime (what was
// lent before is lent again afterwards).
class ZESM_LendNumberTexts {
public:
    explicit ZESM_LendNumberTexts(const std::vector<zepr_number_text>* texts);
    ~ZESM_LendNumberTexts();
    ZESM_LendNumberTexts(const ZESM_LendNumberTexts&) = delete;
    ZESM_LendNumberTexts& operator=(const ZESM_LendNumberTexts&) = delete;

private:
    const std::vector<zepr_number_text>* m_before;
};
