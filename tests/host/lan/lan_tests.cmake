# LAN server tests (unit tables, loopback server). Filled by the LAN work.
