/*
 * Keeps settings from a file of key=value lines in the global ConfigStore, as parallel key and
 * value arrays in file order. Load only appends, so InitConfigStore clears first. Lookups scan
 * linearly and take the first match, so for a duplicated key the earliest line wins.
 */
#include "core/config_store.h"

#include <cctype>
#include <cstdint>
#include <limits>

#include "core/text_helpers.h"

CConfigStore ConfigStore;

namespace {

// atoi's reading, saturated instead of overflowing for values beyond the i32 range.
i32 ReadDecimal(const CString& text)
{
    int at = 0;
    const int length = text.GetLength();
    while (at < length && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < length && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // Reading stops at the first non-digit, and the value is capped at 2^31 after each digit,
    // which keeps the i64 from overflowing. A negative capped value is exactly the i32 minimum,
    // while a positive one drops to the maximum. For example, "-3000000000" gives -2147483648 and
    // " 12ab" gives 12.
    constexpr i64 limit = static_cast<i64>(std::numeric_limits<i32>::max()) + 1;
    i64 value = 0;
    while (at < length && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + (text[at] - '0');
        if (value > limit)
            value = limit;
        ++at;
    }
    if (negative)
        return static_cast<i32>(-value);
    return static_cast<i32>(value < limit ? value : limit - 1);
}

}  // namespace

void CConfigStore::Load(const CString& fileName)
{
    CStringArray lines;
    ReadTextLines(fileName, lines);
    for (const CString& line : lines) {
        // Only column 1 makes a comment; a ";" anywhere else is ordinary text.
        if (line[0] == ';' || line.Find('=') < 0)
            continue;
        CString key;
        CString value;
        SplitAtChar(line, key, value, '=');
        if (key.IsEmpty())
            continue;
        keys.Add(key);
        values.Add(value);
    }
}

void CConfigStore::Clear()
{
    values.RemoveAll();
    keys.RemoveAll();
}

i32 CConfigStore::FindKey(const CString& key) const
{
    for (int i = 0; i < keys.GetSize(); ++i) {
        if (keys[i] == key)
            return i;
    }
    return -1;
}

i32 CConfigStore::GetInt(const CString& key, i32 defaultValue) const
{
    const i32 index = FindKey(key);
    return index < 0 ? defaultValue : ReadDecimal(values[index]);
}

CString CConfigStore::GetString(const CString& key, const CString& defaultValue) const
{
    const i32 index = FindKey(key);
    return index < 0 ? defaultValue : values[index];
}

bool CConfigStore::ValueIs(const CString& key, const CString& defaultValue, const CString& word) const
{
    // A missing key compares the default instead, so ValueIs(key, "on", "on") is true when the key
    // is absent.
    return GetString(key, defaultValue) == word;
}

void InitConfigStore(const CString& fileName)
{
    ConfigStore.Clear();
    ConfigStore.Load(fileName);
}
