PASSES = 20000
i = 0
n = 0
s = "  Hello World  "
t = ""
while i < PASSES:
    t = s.strip()
    t = t.replace("World", "There")
    n = n + len(t) + t.find("T", 0)
    i = i + 1
print(n)
print(t)
