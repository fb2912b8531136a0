// The information list of an app bundle (XML property list): any text reads as a value or as
// nothing, and every value written as such a document reads back as itself.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <QByteArray>

#include "FuzzSupport.h"
#include "Platform/Support/PlistXml.h"

using Platform::PlistValue;

namespace {

// XML has no room for most control characters; the writer of an information list keeps to text.
std::string infoPlistSafeText(const std::string& raw) {
    std::string out;
    for (unsigned char c : raw)
        out.push_back(c >= 0x20 && c < 0x7f ? static_cast<char>(c) : 'x');
    return out;
}

std::string infoPlistEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out.push_back(c);
    }
    return out;
}

// The value with every kind the XML form cannot hold turned into one it can.
PlistValue infoPlistWritable(const PlistValue& v) {
    switch (v.kind()) {
    case PlistValue::Kind::absent:
    case PlistValue::Kind::date:
        return PlistValue(static_cast<std::int64_t>(7));
    case PlistValue::Kind::real:
        return std::isfinite(*v.asDouble()) ? v : PlistValue(0.5);
    case PlistValue::Kind::string:
        return PlistValue(infoPlistSafeText(*v.asString()));
    case PlistValue::Kind::array: {
        PlistValue::Array out;
        for (const auto& e : *v.asArray())
            out.push_back(infoPlistWritable(e));
        return PlistValue(std::move(out));
    }
    case PlistValue::Kind::dictionary: {
        PlistValue::Dictionary out;
        for (const auto& [k, e] : *v.asDictionary())
            out.emplace(infoPlistSafeText(k), infoPlistWritable(e));
        return PlistValue(std::move(out));
    }
    default:
        return v;
    }
}

void infoPlistWrite(const PlistValue& v, std::string& out) {
    switch (v.kind()) {
    case PlistValue::Kind::boolean:
        out += *v.asBool() ? "<true/>" : "<false/>";
        break;
    case PlistValue::Kind::integer:
        out += "<integer>" + std::to_string(*v.asInteger()) + "</integer>";
        break;
    case PlistValue::Kind::real: {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", *v.asDouble());
        out += std::string("<real>") + buf + "</real>";
        break;
    }
    case PlistValue::Kind::string:
        out += "<string>" + infoPlistEscaped(*v.asString()) + "</string>";
        break;
    case PlistValue::Kind::data: {
        const auto& bytes = v.asData()->bytes;
        const QByteArray b64 =
            QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
                .toBase64();
        out += "<data>" + b64.toStdString() + "</data>";
        break;
    }
    case PlistValue::Kind::array:
        out += "<array>";
        for (const auto& e : *v.asArray())
            infoPlistWrite(e, out);
        out += "</array>";
        break;
    case PlistValue::Kind::dictionary:
        out += "<dict>";
        for (const auto& [k, e] : *v.asDictionary()) {
            out += "<key>" + infoPlistEscaped(k) + "</key>";
            infoPlistWrite(e, out);
        }
        out += "</dict>";
        break;
    default:
        break;
    }
}

// `value` written as a whole document reads back as itself.
void infoPlistRoundTrip(const PlistValue& value) {
    std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    infoPlistWrite(value, document);
    document += "</plist>\n";
    const auto back = Platform::PlistXml::decode(document);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(FuzzSupport::samePlist(*back, value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Whatever a document reads as, written out again, reads back the same (when it is of kinds
    // the writer keeps as they are).
    const std::string text = FuzzSupport::grown(data, size);
    const auto value = Platform::PlistXml::decode(text);
    if (value && FuzzSupport::samePlist(infoPlistWritable(*value), *value)) infoPlistRoundTrip(*value);

    static const std::vector<std::string> words{
        "CFBundleIdentifier", "CFBundleName", "CFBundleIconFile", "LSUIElement",
        "com.example.Mail",   "Mail",         "icon.png"};
    FuzzSupport::Bytes in(data, size);
    infoPlistRoundTrip(infoPlistWritable(FuzzSupport::plist(in, words)));
    return 0;
}
