#pragma once
#include <string>

/// What one badge shows: a capsule with text, or a plain dot.
struct BadgeContent {
    enum class Kind { text, dot };

    Kind kind = Kind::dot;
    std::string text; // for Kind::text

    static BadgeContent makeText(std::string s) { return {Kind::text, std::move(s)}; }
    static BadgeContent makeDot() { return {Kind::dot, {}}; }

    bool operator==(const BadgeContent& o) const {
        return kind == o.kind && (kind == Kind::dot || text == o.text);
    }
};
