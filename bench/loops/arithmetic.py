PASSES = 20000
i = 0
a = 7
while i < PASSES:
    a = a + i * 3 - int(a / 2)
    if a > 100000:
        a = a - 99999
    i = i + 1
print(a)
