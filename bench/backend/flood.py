#!/usr/bin/env python3
"""A flood of wrong-password sign-ins from 100 loopback addresses against `tarvex backend`, and a
cheap sign-in (a custom id) measured beside it: its median time with the server idle and during
the flood, and the server's resident memory, in one run.

    bench/backend/flood.py build/tarvex
"""
import http.client
import json
import statistics
import subprocess
import sys
import tempfile
import threading
import time

PORT = 18090
FLOOD_SECONDS = 12
ADDRESSES = 100  # 127.0.1.1 .. 127.0.1.100


def post(path, body, source="127.0.0.1", ticket=None, timeout=30):
    connection = http.client.HTTPConnection("127.0.0.1", PORT, timeout=timeout,
                                            source_address=(source, 0))
    headers = {"Content-Type": "application/json"}
    if ticket:
        headers["X-Authorization"] = ticket
    connection.request("POST", path, json.dumps(body), headers)
    answer = connection.getresponse()
    data = answer.read()
    connection.close()
    return answer.status, data


def resident_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS"):
                return int(line.split()[1]) // 1024
    return 0


def cheap_sign_in_ms(count=10):
    times = []
    for i in range(count):
        start = time.time()
        post("/Client/LoginWithCustomID",
             {"TitleId": "TARVEX", "CustomId": f"cheap-{i}", "CreateAccount": True},
             source="127.0.0.250")
        times.append(time.time() - start)
    return statistics.median(times) * 1000


def main():
    tarvex = sys.argv[1] if len(sys.argv) > 1 else "build/tarvex"
    with tempfile.TemporaryDirectory() as data:
        server = subprocess.Popen([tarvex, "backend", "--listen", f"127.0.0.1:{PORT}",
                                   "--data-dir", data], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        try:
            time.sleep(1)
            _, login = post("/Client/LoginWithCustomID",
                            {"TitleId": "TARVEX", "CustomId": "owner", "CreateAccount": True})
            ticket = json.loads(login)["data"]["SessionTicket"]
            post("/Client/AddUsernamePassword", {"Username": "flood1", "Email": "f@example.com",
                                                 "Password": "right-pass"}, ticket=ticket)
            idle = cheap_sign_in_ms()
            idle_mb = resident_mb(server.pid)
            stop = time.time() + FLOOD_SECONDS
            answers = {"refused": 0, "throttled": 0, "other": 0}
            lock = threading.Lock()

            def flood(k):
                while time.time() < stop:
                    try:
                        status, _ = post("/Client/LoginWithEmailAddress",
                                         {"TitleId": "TARVEX", "Email": "f@example.com",
                                          "Password": "wrong-pass"},
                                         source=f"127.0.1.{k + 1}", timeout=15)
                    except OSError:
                        status = -1
                    kind = "throttled" if status == 429 else "refused" if status == 400 else "other"
                    with lock:
                        answers[kind] += 1

            threads = [threading.Thread(target=flood, args=(k,)) for k in range(ADDRESSES)]
            for thread in threads:
                thread.start()
            time.sleep(4)
            peak = resident_mb(server.pid)
            flooded = cheap_sign_in_ms()
            peak = max(peak, resident_mb(server.pid))
            for thread in threads:
                thread.join()
            print(f"cheap sign-in, median of 10: idle {idle:.1f} ms, flooded {flooded:.1f} ms "
                  f"({flooded / idle:.1f}x)")
            print(f"resident memory: idle {idle_mb} MB, flooded {peak} MB")
            print(f"flood answers: {answers['refused']} wrong password (hashed), "
                  f"{answers['throttled']} throttled, {answers['other']} other")
        finally:
            server.terminate()
            server.wait()


if __name__ == "__main__":
    main()
