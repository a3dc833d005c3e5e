-- The 1500th prime by the lazy sieve: an ever longer chain of filters over an infinite list.
-- bench: primes !! 1499
-- result: 12553
-- aim: 0.93

primes :: [Int]
primes = sieve [2 ..]
  where
    sieve (p : xs) = p : sieve [x | x <- xs, x `mod` p /= 0]
