/*
 * Keeps settings as two parallel arrays, the key at index i paired with the value at index i,
 * filled by Load and searched linearly. A repeated key is kept, but lookups return only its first
 * value.
 */
#include "core/io/config_store.h"

#include "core/io/text_helpers.h"

CConfigStore ConfigStore;

void CConfigStore::Load(const CString& fileName)
{
    CStringArray lines;
    longLine = ReadTextLines(fileName, lines).longLine;
    for (const CString& line : lines) {
        // Only column 1 makes a comment; a ";" anywhere else is ordinary text.
        if (line[0] == ';' || line.Find('=') < 0)
            continue;
        CString key;
        CString value;
        // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c"; "=5" gives an empty
        // key.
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
    longLine = 0;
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
    return index < 0 ? defaultValue : TextToInt(values[index]);
}

CString CConfigStore::GetString(const CString& key, const CString& defaultValue) const
{
    const i32 index = FindKey(key);
    return index < 0 ? defaultValue : values[index];
}

bool CConfigStore::ValueIs(const CString& key, const CString& defaultValue, const CString& word) const
{
    return GetString(key, defaultValue) == word;
}

void InitConfigStore(const CString& fileName)
{
    // Emptied first, since Load only appends.
    ConfigStore.Clear();
    ConfigStore.Load(fileName);
}
