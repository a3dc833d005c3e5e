-- The number of ways to place ten queens on a ten by ten board: list comprehensions, laziness.
-- bench: length (queens 10)
-- result: 724
-- aim: 1.28

queens :: Int -> [[Int]]
queens n = place n
  where
    place 0 = [[]]
    place k = [q : qs | qs <- place (k - 1), q <- [1 .. n], safe q qs]

-- Whether a queen in column q is attacked by none of those already placed in the rows below.
safe :: Int -> [Int] -> Bool
safe q qs = and [q /= c && abs (q - c) /= d | (d, c) <- zip [1 ..] qs]
