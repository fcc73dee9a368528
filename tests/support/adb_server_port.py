#!/usr/bin/env python3
# Prints a port for a private adb server: free now, at random from just below the range the
# kernel hands out for port 0. A port of that range, let go, may go to the next socket bound to
# port 0 (another test's simulated emulator) before the server listens there (unused_port.h).
import random
import socket

try:
    with open("/proc/sys/net/ipv4/ip_local_port_range") as ranges:
        kernel_low = int(ranges.read().split()[0])
except (OSError, ValueError, IndexError):
    kernel_low = 32768
high = max(kernel_low, 2048) - 1
low = max(1024, high - 12000)
for _ in range(100):
    port = random.randint(low, high)
    with socket.socket() as s:
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            continue
    print(port)
    break
else:
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        print(s.getsockname()[1])
