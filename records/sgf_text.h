#pragma once
// What the SGF readers share about the bytes of SGF text.

// The blanks that may stand between the parts of SGF text: space, tab, line feed, vertical
// tab, form feed and carriage return (the C locale's isspace, without its locale).
inline bool is_sgf_blank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
