-- Quicksort of 20000 pseudo-random Ints: list building, comparisons and appends.
-- bench: checksum (quicksort (take 20000 (randoms 1)))
-- result: 12361
-- aim: 0.36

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
