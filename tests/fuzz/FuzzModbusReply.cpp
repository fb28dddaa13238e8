// The Modbus I/O device's replies to the card's coil reads and writes. The bytes are everything the
// device sends on the connection, then it closes its side: the requests go out through a socket
// pair, so no network is used and a reply that never comes ends at once.
#include <modbus.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(modbus_reply) {
    // More than one socket buffer would block the writer; no reply is that long.
    if (size > 4096)
        return;
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0)
        std::abort();
    std::size_t written = 0;
    while (written < size) {
        const ssize_t sent = write(sockets[1], data + written, size - written);
        if (sent <= 0)
            std::abort();
        written += static_cast<std::size_t>(sent);
    }
    shutdown(sockets[1], SHUT_WR);

    static CNewMotionCard* card = new CNewMotionCard;
    modbus_t* context = modbus_new_tcp("127.0.0.1", MODBUS_TCP_DEFAULT_PORT);
    modbus_set_socket(context, sockets[0]);
    modbus_set_response_timeout(context, 0, 20000);
    card->m_pModbus = context;
    g_bModbusConnected = 1;
    const int first = card->ModbusReadBit(1);
    card->ModbusWriteBits({1, 0, 1}, 0);
    card->ModbusSetBit(2, 0);
    card->ModbusClearBit(2, 0);
    const int second = card->ModbusReadBit(5);
    const auto known = [](int value) {
        return value == 0 || value == 1 || value == CNewMotionCard::kModbusReadFailed;
    };
    if (!known(first) || !known(second))
        std::abort();
    g_bModbusConnected = 0;
    card->m_pModbus = nullptr;
    modbus_close(context);
    modbus_free(context);
    close(sockets[1]);
}
