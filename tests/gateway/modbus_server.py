#!/usr/bin/python3
"""Modbus TCP devices with known contents for the gateway tests, on loopback only.

    modbus_server.py ENDPOINT...

ENDPOINT is KIND:IP:PORT[:DEVICE[:UNITS]]:
  tcp     a Modbus TCP server (pymodbus)
  udp     the same frames over UDP (pymodbus)
  silent  a TCP server that accepts connections and reads, but never answers
DEVICE (default 1) sets the contents, for every address a of the device:
  holding register a = (DEVICE * 1000 + a) mod 65536
  input register a   = (DEVICE * 1000 + 500 + a) mod 65536
  coil a             = 1 when (a + DEVICE) mod 3 == 0
  discrete input a   = 1 when (a + DEVICE) mod 2 == 0
UNITS (default every unit 0..247) lists the unit ids the device answers, e.g. 7,9;
a request to another unit gets no answer.

Prints "READY" when every endpoint listens; then one line per request a device takes:
  REQ KIND IP:PORT unit=U fc=F address=A count=C
and one per write:  SET KIND IP:PORT unit=U fc=F address=A values=V1,V2,...
IP must be in 127.0.0.0/8: these devices exist for tests on this machine only.
"""
import asyncio
import ipaddress
import logging
import sys
import types

# pymodbus imports the serial modules (python3-serial-asyncio, only recommended by its
# Debian package) for its serial server, which these devices never use.
for missing in ("serial", "serial_asyncio"):
    try:
        __import__(missing)
    except ImportError:
        stub = types.ModuleType(missing)
        stub.create_serial_connection = None
        sys.modules[missing] = stub

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server.async_io import ModbusTcpServer, ModbusUdpServer

SIZE = 65536


def say(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


class LoggingSlave(ModbusSlaveContext):
    """One unit of a device: the device's shared data, every access told on stdout."""

    def __init__(self, name, unit, blocks):
        super().__init__(di=blocks["di"], co=blocks["co"], hr=blocks["hr"], ir=blocks["ir"], zero_mode=True)
        self.name = name
        self.unit = unit

    def validate(self, fc_as_hex, address, count=1):
        say(f"REQ {self.name} unit={self.unit} fc={fc_as_hex} address={address} count={count}")
        return super().validate(fc_as_hex, address, count)

    def setValues(self, fc_as_hex, address, values):
        shown = ",".join(str(int(v)) for v in values)
        say(f"SET {self.name} unit={self.unit} fc={fc_as_hex} address={address} values={shown}")
        super().setValues(fc_as_hex, address, values)


def blocks_of(device):
    return {
        "hr": ModbusSequentialDataBlock(0, [(device * 1000 + a) % SIZE for a in range(SIZE)]),
        "ir": ModbusSequentialDataBlock(0, [(device * 1000 + 500 + a) % SIZE for a in range(SIZE)]),
        "co": ModbusSequentialDataBlock(0, [1 if (a + device) % 3 == 0 else 0 for a in range(SIZE)]),
        "di": ModbusSequentialDataBlock(0, [1 if (a + device) % 2 == 0 else 0 for a in range(SIZE)]),
    }


class Silent(asyncio.Protocol):
    def data_received(self, data):
        pass


async def start(endpoint):
    parts = endpoint.split(":")
    if len(parts) < 3 or parts[0] not in ("tcp", "udp", "silent"):
        raise SystemExit(f"bad endpoint {endpoint}")
    kind, ip, port = parts[0], parts[1], int(parts[2])
    if not ipaddress.ip_address(ip).is_loopback:
        raise SystemExit(f"{ip} is not a loopback address")
    name = f"{kind} {ip}:{port}"
    if kind == "silent":
        server = await asyncio.get_running_loop().create_server(Silent, ip, port)
        return asyncio.create_task(server.serve_forever()), None
    device = int(parts[3]) if len(parts) > 3 else 1
    units = [int(u) for u in parts[4].split(",")] if len(parts) > 4 else list(range(248))
    blocks = blocks_of(device)
    context = ModbusServerContext(slaves={u: LoggingSlave(name, u, blocks) for u in units}, single=False)
    cls = ModbusTcpServer if kind == "tcp" else ModbusUdpServer
    server = cls(context, address=(ip, port), allow_reuse_address=True) if kind == "tcp" else cls(
        context, address=(ip, port))
    task = asyncio.create_task(server.serve_forever())
    return task, server


async def main(endpoints):
    started = [await start(e) for e in endpoints]
    for _, server in started:
        if server is not None:
            await server.serving
    say("READY")
    await asyncio.gather(*(task for task, _ in started))


if __name__ == "__main__":
    logging.disable(logging.CRITICAL)
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    asyncio.run(main(sys.argv[1:]))
