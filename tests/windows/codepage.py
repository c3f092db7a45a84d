#!/usr/bin/env python3
"""The Windows program's local code page is the system's ANSI code page (wine takes it from LC_ALL): a default start
on a Chinese system (936) reads its script and CSV files in GBK and writes GBK, one on a Western system (1252) does
the same in cp1252, and one on a Japanese system (932) in Shift JIS; a script or CSV file that starts with a UTF-8
byte order mark, or that holds bytes of 0x80 and above and is valid UTF-8 as a whole, is read as UTF-8 (what
editors on current Windows save), and a table read so gets its records in UTF-8; fileread still tries UTF-8 first;
RENDAVOXIL_CODEPAGE wins over the system's code page.
Runs inside tools/wine-session.sh.
    codepage.py PROGRAM"""

import os
import shutil
import subprocess
import sys
import tempfile

from desktop import WINE, check, run_steps, scratch_folder

PROGRAM = sys.argv[1]

# "鍙傛暟" in GBK is byte for byte the UTF-8 of "参数": in a file that is valid UTF-8 as a whole, UTF-8 wins; in
# one that is not, it stays GBK.
CASES = [
    {
        "name": "ANSI code page 936: GBK in and out",
        "locale": "zh_CN.GBK",
        "codec": "gbk",
        "script": 'printf("鍙傛暟")\n'
                  'filewrite("f.txt","中文"+"\\n"+"鍙傛暟","gbk")\n'
                  'csvadd("t.csv","李四,鍙傛暟")\n'
                  'printf(csvsearch("t.csv",2,"鍙傛暟"))\n'
                  'string first = csvresult(1,1)\n'
                  'printf(first + csvresult(2,1))\n'
                  'printf(fileread("utf8.txt"))\n'
                  'printf(fileread("gbk.txt"))\n',
        "given": {"t.csv": ("张三,鍙傛暟\r\n", None), "utf8.txt": ("参数", "utf-8"), "gbk.txt": ("中文", None)},
        "output": ["鍙傛暟", "2", "张三李四", "参数", "中文"],
        "written": {"f.txt": ("中文\r\n鍙傛暟", None), "t.csv": ("张三,鍙傛暟\r\n李四,鍙傛暟\r\n", None)},
    },
    {
        # Nothing but the rule tells how to read them: both are GBK, and valid UTF-8 as a whole.
        "name": "ANSI code page 936: a GBK script and CSV file that are valid UTF-8 are read as UTF-8",
        "locale": "zh_CN.GBK",
        "codec": "gbk",
        "script": 'printf("鍙傛暟")\n'
                  'int n = csvsearch("t.csv",2,"1")\n'
                  'printf(csvresult(1,1))\n',
        "given": {"t.csv": ("鍙傛暟,1\r\n", None)},
        "output": ["参数", "参数"],
        "written": {},
    },
    {
        # As editors on current Windows save them: UTF-8, with or without the byte order mark.
        "name": "ANSI code page 936: a UTF-8 script, UTF-8 tables and a new one",
        "locale": "zh_CN.GBK",
        "codec": "utf-8",
        "script": 'printf("参数")\n'
                  'csvadd("u.csv","李四,上海")\n'
                  'csvadd("m.csv","李四,上海")\n'
                  'csvadd("new.csv","王五,广州")\n'
                  'printf(csvsearch("u.csv",2,"上海"))\n'
                  'printf(csvresult(1,1))\n',
        "given": {"u.csv": ("张三,上海\r\n", None), "m.csv": ("张三,上海\r\n", "utf-8-sig")},
        "output": ["参数", "2", "张三"],
        "written": {"u.csv": ("张三,上海\r\n李四,上海\r\n", None),
                    "m.csv": ("张三,上海\r\n李四,上海\r\n", "utf-8-sig"), "new.csv": ("王五,广州\r\n", "gbk")},
    },
    {
        "name": "ANSI code page 936: a script with the UTF-8 byte order mark",
        "locale": "zh_CN.GBK",
        "codec": "utf-8-sig",
        "script": 'printf("参数")\n',
        "given": {},
        "output": ["参数"],
        "written": {},
    },
    {
        "name": "ANSI code page 1252: cp1252 in and out",
        "locale": "en_US.CP1252",
        "codec": "cp1252",
        "script": 'printf("café")\n'
                  'filewrite("f.txt","Grüße","gbk")\n'
                  'csvadd("t.csv","Müller,café")\n'
                  'printf(csvsearch("t.csv",2,"café"))\n'
                  'string first = csvresult(1,1)\n'
                  'printf(first + csvresult(2,1))\n'
                  'printf(fileread("utf8.txt"))\n',
        "given": {"t.csv": ("Dupont,café\r\n", None), "utf8.txt": ("Grüße", "utf-8")},
        "output": ["café", "2", "DupontMüller", "Grüße"],
        "written": {"f.txt": ("Grüße", None), "t.csv": ("Dupont,café\r\nMüller,café\r\n", None)},
    },
    {
        # A code page Qt has no codec of its own for: the system's tables convert.
        "name": "ANSI code page 932: Shift JIS in and out",
        "locale": "ja_JP.SJIS",
        "codec": "cp932",
        "script": 'printf("日本語")\n'
                  'filewrite("f.txt","テスト","gbk")\n',
        "given": {},
        "output": ["日本語"],
        "written": {"f.txt": ("テスト", None)},
    },
    {
        "name": "RENDAVOXIL_CODEPAGE=UTF-8 wins over the ANSI code page 936",
        "locale": "zh_CN.GBK",
        "codec": "utf-8",
        "environment": {"RENDAVOXIL_CODEPAGE": "UTF-8"},
        "script": 'printf("参数")\n'
                  'filewrite("f.txt","参数","gbk")\n',
        "given": {},
        "output": ["参数"],
        "written": {"f.txt": ("参数", None)},
    },
]


def run_case(case):
    home = scratch_folder()
    codec = case["codec"]
    with open(os.path.join(home, "script.rvx"), "wb") as script:
        script.write(case["script"].encode(codec))
    for name, (text, encoding) in case["given"].items():
        with open(os.path.join(home, name), "wb") as file:
            file.write(text.encode(encoding or codec))
    environment = {key: value for key, value in os.environ.items() if key != "RENDAVOXIL_CODEPAGE"}
    environment.update(RENDAVOXIL_HOME=home, LC_ALL=case["locale"], **case.get("environment", {}))
    # Wine's own processes outlive the program and keep its streams: the output goes through a file.
    with tempfile.TemporaryFile() as out:
        status = subprocess.run([WINE, PROGRAM, "--console", "script.rvx"], cwd=home, env=environment,
                                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT, timeout=60).returncode
        out.seek(0)
        # Redirected, the Windows program writes UTF-8 whatever its code page.
        output = out.read().decode("utf-8", "replace").replace("\r\n", "\n")
    check(status == 0 and output.split("\n")[:-1] == case["output"],
          f"the run gave {status} and {output!r}, not {case['output']!r}")
    for name, (text, encoding) in case["written"].items():
        with open(os.path.join(home, name), "rb") as file:
            written = file.read()
        check(written == text.encode(encoding or codec), f"{name} holds {written!r}, not {text!r} in {encoding or codec}")
    shutil.rmtree(home)


status = run_steps([(case["name"], lambda case=case: run_case(case)) for case in CASES])
sys.exit(status)
