#!/usr/bin/env python3
"""A console run of the Windows program in a console (wine's console on a terminal): a script whose Chinese name
the system's code page (here Western) cannot write, its text in UTF-8 (RENDAVOXIL_CODEPAGE), Chinese output
through the wide-character console calls, questions answered at the console, a hidden answer not shown as typed.
Runs inside tools/wine-session.sh.
    console.py PROGRAM"""

import os
import pty
import select
import subprocess
import sys
import time

from desktop import WINE, Failure, check, run_steps, scratch_folder

PROGRAM = sys.argv[1]
SCRIPT = """printf("你好，世界")
string name = input("名字？")
string secret = input("密码：","*")
printf(name + "/[" + secret + "]")
"""

SCRIPT_NAME = "控制台.rvx"

home = scratch_folder()
state = {"seen": b""}


def read_until(text, timeout=30.0):
    """Reads the terminal until text (UTF-8) has appeared."""
    wanted = text.encode("utf-8")
    end = time.monotonic() + timeout
    while wanted not in state["seen"]:
        left = end - time.monotonic()
        if left <= 0:
            raise Failure(f"{text!r} did not appear; the terminal showed {state['seen'].decode('utf-8', 'replace')!r}")
        ready, _, _ = select.select([state["master"]], [], [], min(left, 0.5))
        if ready:
            try:
                state["seen"] += os.read(state["master"], 4096)
            except OSError:  # the program ended and the terminal closed
                time.sleep(0.2)


def start():
    with open(os.path.join(home, SCRIPT_NAME), "w", encoding="utf-8") as script:
        script.write(SCRIPT)
    master, slave = pty.openpty()
    state["master"] = master
    # A Western system whose user keeps Chinese scripts in UTF-8 and says so.
    environment = dict(os.environ, RENDAVOXIL_HOME=home, LANG="C.UTF-8", LC_ALL="C.UTF-8", RENDAVOXIL_CODEPAGE="UTF-8")
    state["process"] = subprocess.Popen([WINE, PROGRAM, "--console", SCRIPT_NAME], cwd=home, env=environment,
                                        stdin=slave, stdout=slave, stderr=slave, start_new_session=True)
    os.close(slave)


def answer(question, text):
    read_until(question)
    time.sleep(0.3)  # the console has switched the terminal to its own mode by now
    os.write(state["master"], text.encode("utf-8") + b"\r")


def chinese_output_and_questions():
    start()
    read_until("你好，世界")
    answer("名字？", "小明")
    answer("密码：", "s3cret")
    read_until("小明/[s3cret]")
    check(state["process"].wait(timeout=30) == 0, "the run did not end with 0")


def hidden_answer_not_shown():
    shown = state["seen"].decode("utf-8", "replace")
    check(shown.count("小明") == 2, f"the name, echoed and printed, should show twice: {shown!r}")
    check(shown.count("s3cret") == 1, f"the hidden answer was shown as it was typed: {shown!r}")


try:
    status = run_steps([
        ("a Chinese script name, Chinese output and answers at the console", chinese_output_and_questions),
        ("a hidden answer is not shown as it is typed", hidden_answer_not_shown),
    ])
finally:
    if "process" in state and state["process"].poll() is None:
        state["process"].kill()
sys.exit(status)
