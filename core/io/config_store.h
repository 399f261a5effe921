// CConfigStore: the settings of the configuration file "Marox.ini", read once at start-up and
// read-only afterwards. Each reader supplies its own default; the store knows no types.
#pragma once

#include "core/types.h"
#include "platform/cstring.h"

// The configuration file, looked for in the working directory.
constexpr const char* ConfigFileName = "Marox.ini";

class CConfigStore {
public:
    // Appends every setting line of the file, in file order; a missing file adds nothing. A line
    // longer than MaxTextLineLength ends the reading; the settings before it stay in force.
    void Load(const CString& fileName);
    // Forgets every setting.
    void Clear();
    // The line of the file that ended the reading for its length; 0 when none did. Start-up has
    // no one to tell but the log, which is not open yet when the file is read.
    i32 LongLine() const { return longLine; }

    // Index of the first entry with this key (compared byte for byte), or -1.
    i32 FindKey(const CString& key) const;
    // The value read as a decimal integer (leading white space, a sign, digits up to the first
    // other character; no digit reads as 0; beyond the i32 range the nearest i32), or the default.
    i32 GetInt(const CString& key, i32 defaultValue) const;
    // The value exactly as in the file, or the default.
    CString GetString(const CString& key, const CString& defaultValue) const;
    // A switch setting: the value (or the default) equals `word` byte for byte, so "On" is not "on"
    // and neither is "on" with a comment behind it.
    bool ValueIs(const CString& key, const CString& defaultValue, const CString& word) const;

private:
    CStringArray keys;
    CStringArray values;
    i32 longLine = 0;
};

extern CConfigStore ConfigStore;

// Set-up of the global store, the first of the program's global objects: empties it and loads
// the file (Marox.ini in the program; tests pass their own file).
void InitConfigStore(const CString& fileName = ConfigFileName);
