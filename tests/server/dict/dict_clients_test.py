#!/usr/bin/env python3
"""The real dict and dico clients against websterd's DICT side, beside dictd over the same tiny
databases: each command a user types (a definition, -d db, -m -s STRATEGY for each strategy,
-D, -S, -I, -i db, a word not found) must end with the exit status it ends with against dictd,
and where the two servers hold the same text (definitions, matches of the exact kinds) print
the same. Skips (77) when dict, dico or dictd is not installed.

Usage: dict_clients_test.py WEBSTERD
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile

B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"

TINY = [
    ("00-database-short", "00-database-short\n     A tiny dictionary\n"),
    ("00-database-info", "00-database-info\nA tiny dictionary for tests.\n"),
    ("apple", "apple\n   A fruit of the apple tree.\n"),
    ("apple tree", "apple tree\n   A tree that bears apples.\n"),
    ("applesauce", "applesauce\n   Sauce of apples.\n"),
    ("bobcat", "bobcat\n   A wild cat.\n"),
    ("cat", "cat\n   A small animal.\n"),
    ("dots", "dots\n.\n..two\n"),
    ("cat nap", "cat nap\n   A short sleep.\n"),
    ("ice cream", "ice cream\n   A frozen dessert.\n"),
    ("robert", "robert\n   A name.\n"),
    ("wild cat", "wild cat\n   A cat that is wild.\n"),
]
THES = [
    ("00-database-short", "00-database-short\n     A tiny thesaurus\n"),
    ("cat", "cat\n   n: feline, puss\n"),
    ("cold", "cold\n   adj: chilly, frigid\n"),
]


def base64(value):
    digits = ""
    while True:
        digits = B64[value % 64] + digits
        value //= 64
        if value == 0:
            return digits


def write_database(directory, name, entries):
    data = b""
    lines = []
    for headword, text in entries:
        body = text.encode()
        lines.append(f"{headword}\t{base64(len(data))}\t{base64(len(body))}\n")
        data += body
    # dictd reads its index in its own order: case and non-alphanumerics left aside.
    lines.sort(key=lambda line: ("".join(c for c in line.split("\t")[0].lower()
                                         if c.isalnum() or c == " "), line))
    with open(os.path.join(directory, name + ".index"), "w") as index:
        index.writelines(lines)
    with open(os.path.join(directory, name + ".dict"), "wb") as dict_file:
        dict_file.write(data)
    return os.path.join(directory, name)


# websterd does not serve as root: started as root, it serves as an unprivileged user.
AS_USER = ["--user", "nobody"] if os.geteuid() == 0 else []


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_until_listening(port, process):
    """Waits for the port to take a connection; the server's own start is the signal."""
    while process.poll() is None:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=5) as connection:
                connection.recv(1)  # the banner: the server is ready
                return
        except OSError:
            continue
    sys.exit(f"the server ended before it listened (status {process.returncode})")


def start_dictd(directory, tiny, thes):
    port = free_port()
    config = os.path.join(directory, "dictd.conf")
    with open(config, "w") as file:
        file.write("global {\n    listen_to 127.0.0.1\n"
                   f"    port {port}\n    pid_file {directory}/dictd.pid\n}}\n"
                   "access { allow * }\n"
                   f'database tiny {{ data "{tiny}.dict" index "{tiny}.index" }}\n'
                   f'database thes {{ data "{thes}.dict" index "{thes}.index" }}\n')
    process = subprocess.Popen(["dictd", "-c", config, "-d", "nodetach"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_until_listening(port, process)
    return process, port


def start_websterd(websterd, tiny, thes):
    process = subprocess.Popen(
        [websterd] + AS_USER + ["--listen", "127.0.0.1", "--port", "0", "--dict-port", "0",
         "--index", f"tiny={tiny}", "--index", f"thes={thes}"],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    for line in process.stdout:
        if line.startswith("listening for DICT on "):
            return process, int(line.rsplit(":", 1)[1])
    sys.exit(f"websterd ended before it listened for DICT (status {process.wait()})")


# (name, client, arguments, whether the output is the same as dictd's, or a text it must hold)
STRATEGIES = ["exact", "prefix", "suffix", "substring", "word", "first", "last", "soundex",
              "lev", "re", "regexp"]
CASES = [
    ("a definition", "dict", ["cat"], True),
    ("a definition of two words", "dict", ["ice cream"], True),
    # dictd doubles a period only on a line that holds nothing else, so the client takes its
    # "..two" for ".two"; websterd sends the text as it is.
    ("lines that open with periods", "dict", ["dots"], "\n  .\n  ..two\n"),
    ("-d db", "dict", ["-d", "thes", "cat"], True),
    ("-d db, a word it lacks", "dict", ["-d", "thes", "apple"], False),
    ("a word not found, with suggestions", "dict", ["-d", "tiny", "aple"], False),
    ("a word not found, nothing near", "dict", ["qqqqzz"], True),
    ("-D", "dict", ["-D"], True),
    ("-S", "dict", ["-S"], False),
    ("-I", "dict", ["-I"], False),
    ("-i db", "dict", ["-i", "tiny"], False),
    ("-i an unknown db", "dict", ["-i", "nothing"], False),
    ("-d an unknown db", "dict", ["-d", "nothing", "cat"], False),
    ("-m with the default strategy", "dict", ["-m", "cot"], False),
    ("-m -s an unknown strategy", "dict", ["-m", "-s", "nothing", "cat"], False),
    ("a definition", "dico", ["-q", "cat"], True),
    ("-d db", "dico", ["-q", "-d", "thes", "cat"], True),
    ("a word not found", "dico", ["-q", "qqqqzz"], True),
    ("-D", "dico", ["-q", "-D"], True),
    ("-S", "dico", ["-q", "-S"], False),
    ("-I", "dico", ["-q", "-I"], False),
    ("-i db", "dico", ["-q", "-i", "tiny"], False),
]
WORDS = {"exact": "cat", "prefix": "apple", "suffix": "cat", "substring": "pple",
         "word": "cat", "first": "cat", "last": "cat", "soundex": "rupert", "lev": "cot",
         "re": "^c.t( nap)?$", "regexp": "^apple.*e$"}
for strategy in STRATEGIES:
    # The lists of the strategies whose order both servers keep are the same.
    same = strategy in ("exact", "prefix", "first", "re", "regexp", "soundex")
    CASES.append((f"-m -s {strategy}", "dict", ["-m", "-s", strategy, WORDS[strategy]], same))
    CASES.append((f"-m -s {strategy}", "dico", ["-q", "-m", "-s", strategy, WORDS[strategy]],
                  same))
    CASES.append((f"-m -s {strategy}, no match", "dict", ["-m", "-s", strategy, "zzqqx"], True))


def run(client, port, arguments):
    if client == "dict":
        command = ["dict", "-h", "127.0.0.1", "-p", str(port)] + arguments
    else:
        command = ["dico", "--host", "127.0.0.1", "--port", str(port)] + arguments
    result = subprocess.run(command, capture_output=True, text=True, stdin=subprocess.DEVNULL,
                            timeout=60)
    return result.returncode, result.stdout


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for program in ("dict", "dico", "dictd"):
        if shutil.which(program) is None and not os.path.exists(f"/usr/sbin/{program}"):
            print(f"{program} is not installed: the DICT clients are not tried")
            return 77
    os.environ["PATH"] += ":/usr/sbin"
    failures = 0
    with tempfile.TemporaryDirectory() as directory:
        os.chmod(directory, 0o755)  # dictd, started as root, reads as another user
        tiny = write_database(directory, "tiny", TINY)
        thes = write_database(directory, "thes", THES)
        dictd, dictd_port = start_dictd(directory, tiny, thes)
        websterd, websterd_port = start_websterd(sys.argv[1], tiny, thes)
        try:
            for name, client, arguments, same_output in CASES:
                theirs = run(client, dictd_port, arguments)
                ours = run(client, websterd_port, arguments)
                label = f"{client} {name} ({' '.join(arguments)})"
                if ours[0] != theirs[0]:
                    print(f"FAIL {label}: exit status {ours[0]}, with dictd {theirs[0]}")
                    print(f"  ours:\n{ours[1]}  dictd's:\n{theirs[1]}")
                    failures += 1
                elif isinstance(same_output, str) and same_output not in ours[1]:
                    print(f"FAIL {label}: the output lacks {same_output!r}")
                    print(f"  ours:\n{ours[1]}")
                    failures += 1
                elif same_output is True and ours[1] != theirs[1]:
                    print(f"FAIL {label}: the output differs from dictd's")
                    print(f"  ours:\n{ours[1]}  dictd's:\n{theirs[1]}")
                    failures += 1
                else:
                    print(f"ok   {label}: exit status {ours[0]}")
        finally:
            for process in (dictd, websterd):
                process.terminate()
                process.wait()
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
