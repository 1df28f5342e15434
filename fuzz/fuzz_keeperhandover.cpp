// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The record an exiting application hands the clipboard keeper, read by the
// keeper as outside input: whatever the bytes, decoding ends without
// reading past them, and a record it accepts is valid content that encodes
// back to exactly the same bytes (so no two records mean the same content,
// and nothing is dropped or added on the way).
#include "fuzzcheck.h"
#include "keeperhandover_p.h"

#include <cstdint>

namespace KeeperHandOver = SolvaneClipboard::KeeperHandOver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    KeeperHandOver::Content content;
    QString error;
    if (!KeeperHandOver::decode(bytes, &content, &error)) {
        check(!error.isEmpty());
        check(content.types.isEmpty());
        return 0;
    }
    check(KeeperHandOver::isValid(content, &error));
    check(KeeperHandOver::contentBytes(content.types) <= KeeperHandOver::maximumContentBytes);
    check(KeeperHandOver::encode(content) == bytes);
    return 0;
}
