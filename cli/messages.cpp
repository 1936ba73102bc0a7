// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/messages.h"

#include <cerrno>
#include <vector>

namespace velkor::cli {
namespace {

// Length of the well-formed UTF-8 sequence at the start of `s` (no overlong
// forms, no surrogates, nothing beyond U+10FFFF), or 0.
std::size_t utf8_length(std::string_view s)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // Reads s[0] unchecked, so callers must pass a non-empty text.
    const unsigned char b0 = byte(0);
    if (b0 < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // Leads C0 and C1 would only start overlong two-byte forms, so they are refused with the other
    // bytes below C2 and those from F5 on.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        // After E0 the second byte must be A0 or more, which excludes overlong forms; after ED it
        // stops at 9F, which excludes the surrogates U+D800..U+DFFF.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        // After F0 the second byte must be 90 or more, which excludes overlong forms; after F4 it
        // stops at 8F, so nothing lies above U+10FFFF.
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text counts as invalid.
    if (s.size() < n) return 0;
    if (byte(1) < lo || byte(1) > hi) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return n;
}

std::string escaped_byte(unsigned char b)
{
    constexpr char kHex[] = "0123456789ABCDEF";
    // High nibble first, in upper case: 0xFF gives \xFF.
    return {'\\', 'x', kHex[b >> 4], kHex[b & 0xF]};
}

// The shown pieces of `text`: one character, or one escape, each.
std::vector<std::string> pieces(std::string_view text)
{
    std::vector<std::string> out;
    while (!text.empty()) {
        const std::size_t n = utf8_length(text);
        const unsigned char b0 = static_cast<unsigned char>(text[0]);
        // C1 controls (U+0080..U+009F) move a terminal as C0 ones do.
        const bool c1 = n == 2 && b0 == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0;
        // Control bytes below 0x20, DEL and invalid sequences are escaped one byte at a time, so
        // the next byte is judged afresh. A C1 character gives both its bytes, so U+0085 becomes
        // \xC2\x85.
        if (n == 0 || b0 < 0x20 || b0 == 0x7F || c1) {
            out.push_back(escaped_byte(b0));
            if (c1) out.push_back(escaped_byte(static_cast<unsigned char>(text[1])));
            text.remove_prefix(c1 ? 2 : 1);
        } else if (b0 == '\\') {
            // Doubling a typed backslash keeps it distinct from the escapes made here.
            out.emplace_back("\\\\");
            text.remove_prefix(1);
        } else {
            out.emplace_back(text.substr(0, n));
            text.remove_prefix(n);
        }
    }
    return out;
}

// The limits count pieces, not bytes, so a multi-byte character or a whole escape counts as one.
constexpr std::size_t kArgumentChars = 40;
constexpr std::size_t kPathChars = 60;

}  // namespace

std::string system_error_text(int err)
{
    switch (err) {
    case ENOSPC: return "Kein Platz mehr auf dem Gerät";
    case EDQUOT: return "Speicherkontingent (Quota) überschritten";
    case EFBIG: return "Datei zu groß";
    case EBADF: return "Ausgabekanal ist geschlossen oder nicht zum Schreiben geöffnet";
    case EPIPE: return "Empfänger hat die Pipe geschlossen";
    case EIO: return "Ein-/Ausgabefehler";
    case EACCES: return "Keine Berechtigung";
    case EPERM: return "Nicht erlaubt";
    case EROFS: return "Dateisystem ist nur lesbar";
    case ENOENT: return "Datei oder Verzeichnis nicht gefunden";
    case ENOTDIR: return "Ein Teil des Pfades ist kein Verzeichnis";
    case EISDIR: return "Ist ein Verzeichnis";
    case ELOOP: return "Zu viele symbolische Links";
    case ENAMETOOLONG: return "Name zu lang";
    case ENXIO: return "Kein Empfänger an diesem Gerät oder Socket";
    case ENODEV: return "Gerät nicht vorhanden";
    case EBUSY: return "Gerät oder Datei ist belegt";
    case ETXTBSY: return "Datei wird gerade ausgeführt";
    case EAGAIN: return "Ausgabe ist vorübergehend blockiert";
    case EINTR: return "Unterbrochen";
    case EMFILE:
    case ENFILE: return "Zu viele offene Dateien";
    case ENOMEM: return "Nicht genug Speicher";
    case EINVAL: return "Ungültiges Argument";
    case EEXIST: return "Datei existiert bereits";
    case ESTALE: return "Veraltete Dateikennung (Netzwerkdateisystem)";
    case ECONNRESET: return "Verbindung vom Empfänger getrennt";
    case ETIMEDOUT: return "Zeitüberschreitung";
    case EXDEV: return "Verschiedene Dateisysteme";
    case EMLINK: return "Zu viele Links";
    case EOPNOTSUPP: return "Vom Dateisystem nicht unterstützt";
    default: return "Systemfehler Nr. " + std::to_string(err);
    }
}

std::string shown_argument(std::string_view typed)
{
    const std::vector<std::string> p = pieces(typed);
    std::string out;
    for (std::size_t i = 0; i < p.size() && i < kArgumentChars; ++i) out += p[i];
    // The ellipsis is added only when pieces were dropped; a text of exactly 40 pieces is shown
    // whole.
    if (p.size() > kArgumentChars) out += "…";
    return out;
}

std::string shown_path(std::string_view path)
{
    const std::vector<std::string> p = pieces(path);
    // Keeps the tail, where the file name is. With 100 pieces, first is 40, so the result is "…"
    // followed by pieces 40 to 99.
    const std::size_t first = p.size() > kPathChars ? p.size() - kPathChars : 0;
    std::string out = first > 0 ? "…" : "";
    for (std::size_t i = first; i < p.size(); ++i) out += p[i];
    return out;
}

std::string message_line(std::string_view text)
{
    // The text goes in as given, so callers pass typed parts through shown_argument or shown_path
    // first to keep the message on one line.
    std::string line = "velkor-calc: ";
    line += text;
    line += '\n';
    return line;
}

}  // namespace velkor::cli
