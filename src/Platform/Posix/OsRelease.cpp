/*
 * Turns os-release text into a name to show. systemName takes the first candidate that is a
 * regular file within the size limit and can be opened, then passes its text through parse and
 * prettyName. parse works line by line and keeps an assignment when isName accepts its key and
 * unquoted accepts its value; prettyName reads the resulting map alone.
 */
#include "Platform/Posix/OsRelease.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace Platform::Posix::OsRelease {

namespace {

// The file is a few hundred bytes; anything far larger is not one.
constexpr off_t maxFileSize = 64 * 1024;

bool isName(const std::string& key) {
    if (key.empty()) return false;
    for (char c : key)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

/// The value of one assignment as a shell would read it; false for an unclosed quote.
bool unquoted(const std::string& raw, std::string& out) {
    out.clear();
    size_t i = 0;
    // Quoted and bare pieces join into one value, as in a shell: a"b c"d gives ab cd.
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '"') {
            for (++i;; ++i) {
                if (i >= raw.size()) return false;
                if (raw[i] == '"') break;
                // Inside double quotes a backslash is dropped only before a double quote,
                // backslash, dollar or backquote: \$ gives $, while \n keeps both characters.
                if (raw[i] == '\\' && i + 1 < raw.size() &&
                    std::string("\"\\$`").find(raw[i + 1]) != std::string::npos)
                    ++i;
                out += raw[i];
            }
            ++i;
        } else if (c == '\'') {
            const size_t close = raw.find('\'', i + 1);
            if (close == std::string::npos) return false;
            out.append(raw, i + 1, close - i - 1);
            i = close + 1;
        } else if (c == '\\' && i + 1 < raw.size()) {
            out += raw[i + 1];
            i += 2;
        } else {
            out += c;
            ++i;
        }
    }
    return true;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

std::map<std::string, std::string> parse(const std::string& text) {
    std::map<std::string, std::string> fields;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Trimming also removes the carriage return that getline leaves on lines ending in CR LF.
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        // The first equals sign splits the line, so A=b=c has the key A and the value b=c.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        std::string value;
        if (!isName(key) || !unquoted(line.substr(eq + 1), value)) continue;
        // A key that occurs twice keeps its last value.
        fields[key] = value;
    }
    return fields;
}

std::string prettyName(const std::map<std::string, std::string>& fields) {
    const auto field = [&](const char* key) {
        const auto it = fields.find(key);
        return it == fields.end() ? std::string() : trimmed(it->second);
    };
    if (auto pretty = field("PRETTY_NAME"); !pretty.empty()) return pretty;
    const std::string name = field("NAME");
    std::string version = field("VERSION");
    if (version.empty()) version = field("VERSION_ID");
    if (name.empty()) return version;
    return version.empty() ? name : name + " " + version;
}

std::string systemName(const std::vector<std::string>& files) {
    for (const auto& file : files) {
        struct stat st {};
        // stat follows symbolic links, so a link to a regular file passes. Checking the type
        // before opening keeps a named pipe from blocking the open.
        if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxFileSize) continue;
        std::ifstream in(file);
        if (!in) continue;
        std::stringstream text;
        text << in.rdbuf();
        // The first file that opens decides, even when its fields give an empty name.
        return prettyName(parse(text.str()));
    }
    return {};
}

} // namespace Platform::Posix::OsRelease
