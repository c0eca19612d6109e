// Both files' bytes for the byte view and the byte verdict of -x: a regular
// file mapped (guarded as the loader maps it), anything else (standard
// input, a pipe, a file the platform cannot map) read whole into memory.
#pragma once

#include <cstdint>
#include <string>

#include "compare/byte_align.h"
#include "driver/raw_file.h"
#include "linestore/loader.h"
#include "linestore/result.h"
#include "platform/files.h"

struct TByteFile {
  TRawFile Raw;  // mapped or read, as ReadRawFile takes a file

  TBytes Bytes() const;
};

// Takes the file's bytes as ReadRawFile does: Ok, LdErr (error set to the
// system's number), Device (a character device, refused) or NoMem.
TResult ReadByteFile(const std::string& name, TByteFile& file, uint32_t& error,
                     TLoadProgress* progress = nullptr);

// Whether a NUL byte lies in the first 64 KiB of the bytes: a binary file
// (UTF-16 text among them), which the viewer opens showing as bytes.
bool LooksBinary(TBytes bytes);
