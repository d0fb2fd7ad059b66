#!/usr/bin/env python3
"""WordNet, which has no markup, served by websterd's DICT side and by dictd: for a few hundred
headwords taken across the whole index, DEFINE must send the same bytes (up to the timing
figures dictd adds to its "250 ok" line, and the periods it leaves undoubled), and MATCH exact and prefix the same headwords.
Skips (77) when dictd or Debian's dict-wn is not installed.

Usage: wordnet_beside_dictd_test.py WEBSTERD
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile

WORDNET = "/usr/share/dictd/wn"
SAMPLES = 300
MAX_MATCHES = 2000  # websterd lists no more for one MATCH


# websterd does not serve as root: started as root, it serves as an unprivileged user.
AS_USER = ["--user", "nobody"] if os.geteuid() == 0 else []


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Client:
    """One DICT connection; each request's reply read whole."""

    def __init__(self, port):
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=60)
        self.file = self.socket.makefile("rb")
        self.line()  # the banner

    def line(self):
        line = self.file.readline()
        if not line:
            raise EOFError("the server closed the connection")
        return line

    def ask(self, request):
        """The reply's bytes, up to and without its final status line, and that line's code."""
        self.socket.sendall(request.encode() + b"\r\n")
        reply = b""
        while True:
            line = self.line()
            code = line[:3]
            if code in (b"151", b"152"):
                reply += line
                while True:
                    text = self.line()
                    reply += text
                    if text == b".\r\n":
                        break
            elif code == b"150":
                reply += line
            else:
                return reply, code


def wait_until_listening(port, process):
    while process.poll() is None:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=60) as connection:
                connection.recv(1)
                return
        except OSError:
            continue
    sys.exit(f"dictd ended before it listened (status {process.returncode})")


def sample_words():
    with open(WORDNET + ".index", encoding="utf-8", errors="replace") as index:
        words = [line.split("\t", 1)[0] for line in index]
    # Plain words only: websterd leaves apostrophes out when it compares, dictd does not.
    words = [word for word in words if not word.startswith("00-") and
             all(c.isalnum() or c in " -." for c in word) and word.isascii()]
    step = max(1, len(words) // SAMPLES)
    return sorted(set(words[::step]))


def unstuffed(reply):
    """The reply with each text line's doubled opening period taken as one: dictd doubles a
    period only on a line that holds nothing else (".22" goes out as it stands), websterd on
    every line that opens with one, as DICT has it; a client reads both as the same text."""
    return b"\r\n".join(line[1:] if line.startswith(b"..") else line
                         for line in reply.split(b"\r\n"))


def matches(reply):
    return sorted(line for line in reply.split(b"\r\n")[1:] if line and line != b".")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    os.environ["PATH"] += ":/usr/sbin"
    if shutil.which("dictd") is None or not os.path.exists(WORDNET + ".index"):
        print("dictd or WordNet (dict-wn) is not installed: nothing to compare")
        return 77
    with tempfile.TemporaryDirectory() as directory:
        os.chmod(directory, 0o755)
        port = free_port()
        config = os.path.join(directory, "dictd.conf")
        with open(config, "w") as file:
            file.write("global {\n    listen_to 127.0.0.1\n"
                       f"    port {port}\n    pid_file {directory}/dictd.pid\n}}\n"
                       "access { allow * }\n"
                       f'database wn {{ data "{WORDNET}.dict.dz" index "{WORDNET}.index" }}\n')
        dictd = subprocess.Popen(["dictd", "-c", config, "-d", "nodetach"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        websterd = subprocess.Popen(
            [sys.argv[1]] + AS_USER + ["--listen", "127.0.0.1", "--port", "0", "--dict-port", "0",
             "--index", f"wn={WORDNET}"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            text=True)
        try:
            websterd_port = None
            for line in websterd.stdout:
                if line.startswith("listening for DICT on "):
                    websterd_port = int(line.rsplit(":", 1)[1])
                    break
            if websterd_port is None:
                sys.exit("websterd ended before it listened for DICT")
            wait_until_listening(port, dictd)
            theirs, ours = Client(port), Client(websterd_port)
            failures = compared = 0
            for word in sample_words():
                for request in (f'DEFINE wn "{word}"', f'MATCH wn exact "{word}"',
                                f'MATCH wn prefix "{word}"'):
                    their_reply, their_code = theirs.ask(request)
                    our_reply, our_code = ours.ask(request)
                    if request.startswith("MATCH"):
                        if their_reply.count(b"\r\n") - 2 > MAX_MATCHES:
                            continue
                        their_reply, our_reply = matches(their_reply), matches(our_reply)
                    else:
                        their_reply, our_reply = unstuffed(their_reply), unstuffed(our_reply)
                    compared += 1
                    if their_code != our_code or their_reply != our_reply:
                        failures += 1
                        if failures <= 5:
                            print(f"FAIL {request}: {our_code} beside dictd's {their_code}")
                            print(f"  ours:   {our_reply!r:.600}\n  dictd's: {their_reply!r:.600}")
            print(f"{compared - failures} passed, {failures} failed")
            return 1 if failures else 0
        finally:
            for process in (dictd, websterd):
                process.terminate()
                process.wait()


if __name__ == "__main__":
    sys.exit(main())
