-- Quicksort of 20000 pseudo-random Ints: list building, comparisons and appends. The lists it
-- holds at once outgrow the default heap of 100000 cells, so it runs in a larger one.
-- bench: checksum (quicksort (take 20000 (randoms 1)))
-- result: 12361
-- aim: 0.36
-- options: -h200000

-- A small linear congruential generator whose values stay well inside a 32-bit Int.
randoms :: Int -> [Int]
randoms seed = tail (iterate step seed)
  where
    step x = (x * 75 + 74) `mod` 65537

quicksort :: [Int] -> [Int]
quicksort [] = []
quicksort (p : xs) = quicksort [x | x <- xs, x < p] ++ p : quicksort [x | x <- xs, x >= p]

-- A number that depends on every element and on their order.
checksum :: [Int] -> Int
checksum = foldl' (\a x -> (a * 31 + x) `mod` 1000003) 0
