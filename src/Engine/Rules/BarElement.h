#pragma once

/// One element of a bar's flat sequence, from its start: an icon (by slot index), the gap between two
/// icons of one group, or the separator between two groups.
struct BarElement {
    enum class Kind { icon, gap, separator };

    Kind kind = Kind::gap;
    int index = 0; // the slot index; meaningful for icons only

    static BarElement icon(int slot) { return {Kind::icon, slot}; }
    static BarElement gap() { return {Kind::gap, 0}; }
    static BarElement separator() { return {Kind::separator, 0}; }

    bool operator==(const BarElement& o) const {
        return kind == o.kind && (kind != Kind::icon || index == o.index);
    }
};
