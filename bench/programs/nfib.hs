-- The count of calls of the doubly recursive Fibonacci function: calls, arithmetic, comparisons.
-- bench: nfib 30
-- result: 2692537
-- aim: 0.55

nfib :: Int -> Int
nfib n = if n <= 1 then 1 else 1 + nfib (n - 1) + nfib (n - 2)
