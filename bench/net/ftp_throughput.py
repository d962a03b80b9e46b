#!/usr/bin/python3
"""Retrieval speed of an FTP server on 127.0.0.1 in active mode, measured with ftplib.

usage: ftp_throughput.py PORT USER PASSWORD FOLDER_HEX FILE_HEX [RUNS]
Start the server first (e.g. tst_ftpserver's set-up, or the messenger); the file should be
large (hundreds of MB) so the figure is the transfer, not the set-up. Prints MB/s per run.
"""
import ftplib
import sys
import time

port, user, password, folder, name = sys.argv[1:6]
runs = int(sys.argv[6]) if len(sys.argv) > 6 else 3
ftp = ftplib.FTP()
ftp.connect("127.0.0.1", int(port))
ftp.set_pasv(False)
ftp.login(user, password)
ftp.cwd(folder)
for _ in range(runs):
    got = 0
    start = time.perf_counter()
    conn, _ = ftp.ntransfercmd("RETR " + name)
    while True:
        chunk = conn.recv(4 << 20)
        if not chunk:
            break
        got += len(chunk)
    conn.close()
    ftp.voidresp()
    seconds = time.perf_counter() - start
    print("%d bytes in %.3f s: %.0f MB/s" % (got, seconds, got / seconds / 1e6), flush=True)
ftp.quit()
