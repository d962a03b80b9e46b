#!/usr/bin/python3
"""Drives an FTP server with Python's ftplib for the server tests.

usage: ftp_probe.py PORT USER PASSWORD [--passive] OP...
ops:  raw:LINE   send a command, print its reply ("ok <reply>" or "err <reply>")
      list       LIST in the current folder, one "L <line>" per entry
      nlst       NLST, one "N <name>" per entry
      retr:ARG   RETR, prints "R <sha256> <length>" or "err <reply>"
      stor:NAME:TEXT   STOR of TEXT (UTF-8)
      dataport   prints "P <port>": the server's port of an active-mode data connection
      stall:ARG  RETR without reading the data; prints the final reply
      utf8       OPTS UTF8 ON (names in plain UTF-8 from then on)
      rest:N:ARG REST N, then RETR; prints "R <sha256> <length>" of what came
      mlsd[:ARG] MLSD, one "M <name> <type> <size>" per entry
Each reply is printed on one line; multi-line replies are joined with " | ".
"""
import ftplib
import hashlib
import sys
import time


def show(kind, text):
    print(kind, str(text).replace("\r", "").replace("\n", " | "), flush=True)


def main():
    port, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    ops = sys.argv[4:]
    ftp = ftplib.FTP()
    ftp.connect("127.0.0.1", port, timeout=20)
    passive = False
    if ops and ops[0] == "--passive":
        passive = True
        ops = ops[1:]
    ftp.set_pasv(passive)
    try:
        ftp.login(user, password)
    except ftplib.all_errors as e:
        show("login-refused", e)
        return
    show("login-ok", "")
    for op in ops:
        name, _, arg = op.partition(":")
        try:
            if name == "raw":
                show("ok", ftp.sendcmd(arg))
            elif name == "list":
                lines = []
                ftp.retrlines("LIST", lines.append)
                for line in lines:
                    show("L", line)
                show("ok", "listed %d" % len(lines))
            elif name == "nlst":
                for n in ftp.nlst():
                    show("N", n)
            elif name == "retr":
                chunks = []
                ftp.retrbinary("RETR " + arg, chunks.append)
                data = b"".join(chunks)
                show("R", "%s %d" % (hashlib.sha256(data).hexdigest(), len(data)))
            elif name == "stor":
                target, _, text = arg.partition(":")
                import io
                show("ok", ftp.storbinary("STOR " + target, io.BytesIO(text.encode("utf-8"))))
            elif name == "dataport":
                conn, _ = ftp.ntransfercmd("LIST")
                show("P", conn.getpeername()[1])
                while conn.recv(65536):
                    pass
                conn.close()
                ftp.voidresp()
            elif name == "utf8":
                show("ok", ftp.sendcmd("OPTS UTF8 ON"))
            elif name == "rest":
                offset, _, target = arg.partition(":")
                chunks = []
                ftp.retrbinary("RETR " + target, chunks.append, rest=int(offset))
                data = b"".join(chunks)
                show("R", "%s %d" % (hashlib.sha256(data).hexdigest(), len(data)))
            elif name == "mlsd":
                for entry, f in ftp.mlsd(arg):
                    show("M", "%s %s %s" % (entry, f.get("type"), f.get("size", "-")))
                show("ok", "mlsd done")
            elif name == "stall":
                conn, _ = ftp.ntransfercmd("RETR " + arg)
                start = time.time()
                try:
                    ftp.voidresp()
                except ftplib.all_errors as e:
                    show("stalled", "%s after %.1f s" % (e, time.time() - start))
                conn.close()
        except ftplib.all_errors as e:
            show("err", e)
    try:
        ftp.quit()
    except ftplib.all_errors:
        pass


main()
