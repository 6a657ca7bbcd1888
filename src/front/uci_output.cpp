// The UCI mode's output: the diversion of standard output and the protocol lines.
#include "front/uci_output.h"

#include <sys/types.h>

#include <cstdarg>

#include "front/protocol_text.h"

namespace uci_mode {

std::FILE* protocol_out = nullptr;
std::mutex line_mutex;

namespace {

std::FILE* discarding_stdout = nullptr;

// Swallows everything written to it.
ssize_t discard_write(void*, const char*, size_t size) { return static_cast<ssize_t>(size); }

}  // namespace

// Standard output swapped for a stream that discards.
void divert_console_output() {
    std::fflush(stdout);
    protocol_out = stdout;
    cookie_io_functions_t discard{};
    discard.write = discard_write;
    discarding_stdout = fopencookie(nullptr, "w", discard);
    if (discarding_stdout != nullptr) stdout = discarding_stdout;
}

// The discarding stream closed, the protocol stream back as standard output.
void restore_console_output() {
    if (discarding_stdout == nullptr) return;
    std::fflush(protocol_out);
    std::fclose(discarding_stdout);
    stdout = protocol_out;
    discarding_stdout = nullptr;
}

// The line end, flushed.
void end_line() {
    std::fputc('\n', protocol_out);
    std::fflush(protocol_out);
}

// The formatted text, then the line end.
void send(const char* format, ...) {
    const std::lock_guard<std::mutex> whole(line_mutex);
    va_list args;
    va_start(args, format);
    std::vfprintf(protocol_out, format, args);
    va_end(args);
    end_line();
}

// The formatted text made printable behind "info string".
void send_info_string(const char* format, ...) {
    char text[INFO_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    char printable[INFO_TEXT_SIZE];
    copy_printable(text, printable, sizeof printable);
    send("info string %s", printable);
}

// "mate N" or "cp N".
void format_score(const search_report& r, char* out, size_t size) {
    if (r.mate_moves != 0)
        std::snprintf(out, size, "mate %d", r.mate_moves);
    else
        std::snprintf(out, size, "cp %d", r.score);
}

}  // namespace uci_mode
