#pragma once
// The link interface that the serial panel and the TCP panel both implement, so a device dialog
// talks to its peripheral without knowing which link carries it, and the notice codes that every
// link posts to its owner.
#include "platform/mfc/String.h"
#include "platform/mfc/Types.h"

// wParam of a notice: the source in the high 16 bits, the event in the low 16 bits.
constexpr WPARAM kNoticeUartOpened = 0x10001;
constexpr WPARAM kNoticeUartClosed = 0x10002;
constexpr WPARAM kNoticeUartData = 0x10003;
constexpr WPARAM kNoticeNetOpened = 0x20001;
constexpr WPARAM kNoticeNetClosed = 0x20002;
constexpr WPARAM kNoticeNetData = 0x20003;
constexpr WPARAM kNoticeClientAccepted = 0x120001;
constexpr WPARAM kNoticeClientData = 0x120003;
// The source of the notices of a connection accepted by the TCP server.
constexpr WPARAM kNoticeSourceClient = 0x12;

inline WPARAM NoticeSource(WPARAM code) {
    return (code >> 16) & 0xFFFF;
}

class UcomBase {
public:
    virtual ~UcomBase() = default;
    // The number of bytes handed to the link, or -1 when the link is not open. Texts are byte
    // strings: zero bytes are data.
    virtual int Send(const CString& data) = 0;
    // Answers one data notice (its wParam and lParam): the number of bytes placed in data, 0 when
    // nothing was waiting, -1 when the link is not open or the read failed. from receives a
    // sender text where the link knows one.
    virtual int Receive(CString& data, CString& from, WPARAM code, LPARAM tag) = 0;
    // 1 while the link is up.
    virtual int IsOpen() = 0;
};
