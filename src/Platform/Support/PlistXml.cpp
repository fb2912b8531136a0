/*
 * Turns the XML text of a property list into a PlistValue, pulling elements from one
 * QXmlStreamReader in a single forward pass. decode steps into the plist element and hands its
 * first child to readValue, which converts simple kinds itself and passes containers to
 * readDictionary or readArray, which call it back for each child. All of them share the reader's
 * position: each must finish on the end tag of its own element, or the caller's loop would misread
 * what follows. An empty result at any level abandons the whole document, so no partial value gets
 * out.
 */
#include "Platform/Support/PlistXml.h"

#include <QByteArray>
#include <QDateTime>
#include <QXmlStreamReader>

#include "Platform/Support/InputLimits.h"

#include <cmath>
#include <limits>

namespace Platform::PlistXml {
namespace {

std::optional<PlistValue> readValue(QXmlStreamReader& xml, int depth);

// Expects strict key, value pairs; a key with no element after it fails the document.
std::optional<PlistValue> readDictionary(QXmlStreamReader& xml, int depth) {
    PlistValue::Dictionary dict;
    while (xml.readNextStartElement()) {
        if (xml.name() != u"key") return std::nullopt;
        const std::string key = xml.readElementText().toStdString();
        if (xml.hasError() || !xml.readNextStartElement()) return std::nullopt;
        auto value = readValue(xml, depth + 1);
        if (!value) return std::nullopt;
        dict.emplace(key, std::move(*value)); // a repeated key keeps its first value
    }
    // The loop ends the same way on the closing tag and on broken XML; only this check tells them
    // apart.
    if (xml.hasError()) return std::nullopt;
    return PlistValue(std::move(dict));
}

std::optional<PlistValue> readArray(QXmlStreamReader& xml, int depth) {
    PlistValue::Array array;
    while (xml.readNextStartElement()) {
        auto value = readValue(xml, depth + 1);
        if (!value) return std::nullopt;
        array.push_back(std::move(*value));
    }
    if (xml.hasError()) return std::nullopt;
    return PlistValue(std::move(array));
}

// Reads the element the reader stands on, leaving it on that element's end.
std::optional<PlistValue> readValue(QXmlStreamReader& xml, int depth) {
    // The outermost value has depth 0, and simple values count as a level too.
    if (depth >= InputLimits::maxDepth) return std::nullopt; // a hostile file must not exhaust the stack
    const auto name = xml.name();
    if (name == u"dict") return readDictionary(xml, depth);
    if (name == u"array") return readArray(xml, depth);
    if (name == u"true" || name == u"false") {
        const bool value = name == u"true";
        // Moves to the end tag, as the caller's loop requires.
        xml.skipCurrentElement();
        return PlistValue(value);
    }
    // A child element inside a simple value raises a reader error here.
    const QString text = xml.readElementText();
    if (xml.hasError()) return std::nullopt;
    if (name == u"string") return PlistValue(text.toStdString());
    if (name == u"integer") {
        bool ok = false;
        // Decimal only; a number beyond 64 bits fails the document.
        const qlonglong v = text.trimmed().toLongLong(&ok);
        if (!ok) return std::nullopt;
        return PlistValue(static_cast<int64_t>(v));
    }
    if (name == u"real") {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok) return std::nullopt;
        return PlistValue(v);
    }
    if (name == u"date") {
        const QDateTime date = QDateTime::fromString(text.trimmed(), Qt::ISODate);
        if (!date.isValid()) return std::nullopt;
        // Seconds since 1970 UTC: 1970-01-01T00:00:01Z gives 1000 ms, stored as 1.0.
        return PlistValue(PlistValue::Date{static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0});
    }
    if (name == u"data") {
        // Line breaks and indentation inside the base64 text are removed before decoding.
        const QByteArray bytes =
            QByteArray::fromBase64(text.simplified().remove(QLatin1Char(' ')).toLatin1());
        return PlistValue(PlistValue::Data{std::vector<uint8_t>(bytes.begin(), bytes.end())});
    }
    return std::nullopt;
}

} // namespace

std::optional<PlistValue> decode(const std::string& text) {
    QXmlStreamReader xml(QByteArray::fromStdString(text));
    if (!xml.readNextStartElement() || xml.name() != u"plist") return std::nullopt;
    if (!xml.readNextStartElement()) return std::nullopt;
    auto value = readValue(xml, 0);
    if (!value) return std::nullopt;
    if (xml.readNextStartElement()) return std::nullopt; // a second top-level value
    if (xml.hasError()) return std::nullopt;
    return value;
}

} // namespace Platform::PlistXml
