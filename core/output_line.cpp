#include "core/output_line.h"

#include <cstdio>

#include "core/log_file.h"

void PrintLine(const CString& text, bool toStandardOutput)
{
    if (toStandardOutput)
        PrintUnloggedLine(text);
    LogText(text, LogOutput);
}

void PrintText(const CString& text)
{
    std::fwrite(text.GetString(), 1, static_cast<std::size_t>(text.GetLength()), stdout);
    std::fflush(stdout);
}

void PrintUnloggedLine(const CString& text)
{
    PrintText(text + '\n');
}
