-- The standard prelude of Kolu, read first at start-up before any other script.
--
-- The interpreter builds in (), (->), lists, tuples and the record types, the Eval instances
-- and the standard instances of small tuples; everything else that scripts expect to find
-- is here. Linking looks several of these entities up by name, so their names, classes and
-- types are part of the interpreter's contract, not only of this file's.
module Prelude where

infixr 9 .
infixl 9 !!
infixl 9 !, //
infixr 8 ^, ^^, **
infixl 7 *, /, `quot`, `rem`, `div`, `mod`
infixl 6 +, -
infixr 5 :, ++
infix  4 ==, /=, <, <=, >=, >, `elem`, `notElem`
infixr 3 &&
infixr 2 ||
infixl 1 >>, >>=
infixr 1 =<<
infixr 0 $, $!, `seq`

-- ------------------------------------------------ types

data Bool = False | True deriving (Eq, Ord, Ix, Enum, Bounded, Show)
data Ordering = LT | EQ | GT deriving (Eq, Ord, Ix, Enum, Bounded, Show)
data Maybe a = Nothing | Just a deriving (Eq, Ord, Show)
data Either a b = Left a | Right b deriving (Eq, Ord, Show)

data Char
data Int
data Integer
data Float
data Double

type String = [Char]
type ShowS = String -> String
type ReadS a = String -> [(a, String)]
type FilePath = String

-- An I/O action takes a failure continuation and then a success continuation; only the
-- I/O primitives make and combine actions.
data IO a
data IOError
data Handle
data IOMode = ReadMode | WriteMode | AppendMode deriving (Eq, Ord, Ix, Enum, Bounded, Show)

-- ------------------------------------------------ classes

class Eval a

class Eq a where
    (==), (/=) :: a -> a -> Bool
    x == y = not (x /= y)
    x /= y = not (x == y)

class Eq a => Ord a where
    compare              :: a -> a -> Ordering
    (<), (<=), (>=), (>) :: a -> a -> Bool
    max, min             :: a -> a -> a
    compare x y | x == y    = EQ
                | x <= y    = LT
                | otherwise = GT
    x <= y = case compare x y of { GT -> False; _ -> True }
    x <  y = case compare x y of { LT -> True;  _ -> False }
    x >= y = case compare x y of { LT -> False; _ -> True }
    x >  y = case compare x y of { GT -> True;  _ -> False }
    max x y = if x <= y then y else x
    min x y = if x <= y then x else y

class Ord a => Ix a where
    range   :: (a, a) -> [a]
    index   :: (a, a) -> a -> Int
    inRange :: (a, a) -> a -> Bool

class Enum a where
    succ, pred     :: a -> a
    toEnum         :: Int -> a
    fromEnum       :: a -> Int
    enumFrom       :: a -> [a]
    enumFromThen   :: a -> a -> [a]
    enumFromTo     :: a -> a -> [a]
    enumFromThenTo :: a -> a -> a -> [a]
    succ x = toEnum (fromEnum x + 1)
    pred x = toEnum (fromEnum x - 1)
    enumFrom x = map toEnum [fromEnum x ..]
    enumFromThen x y = map toEnum [fromEnum x, fromEnum y ..]
    enumFromTo x y = map toEnum [fromEnum x .. fromEnum y]
    enumFromThenTo x y z = map toEnum [fromEnum x, fromEnum y .. fromEnum z]

class Show a where
    showsPrec :: Int -> a -> ShowS
    show      :: a -> String
    showList  :: [a] -> ShowS
    showsPrec _ x s = show x ++ s
    show x = showsPrec 0 x ""
    showList [] = showString "[]"
    showList (x:xs) = showChar '[' . shows x . showRest xs
      where showRest []     = showChar ']'
            showRest (y:ys) = showChar ',' . shows y . showRest ys

class Read a where
    readsPrec :: Int -> ReadS a
    readList  :: ReadS [a]
    readsPrec _ _ = []
    readList = readParen False (\r -> [ pr | ("[", s) <- lex r, pr <- readItems s ])
      where readItems s = [ ([], t) | ("]", t) <- lex s ] ++
                          [ (x : xs, u) | (x, t) <- reads s, (xs, u) <- readMore t ]
            readMore s = [ ([], t) | ("]", t) <- lex s ] ++
                         [ (x : xs, v) | (",", t) <- lex s, (x, u) <- reads t, (xs, v) <- readMore u ]

class Bounded a where
    minBound, maxBound :: a

class (Eq a, Show a, Eval a) => Num a where
    (+), (-), (*) :: a -> a -> a
    negate        :: a -> a
    abs, signum   :: a -> a
    fromInteger   :: Integer -> a
    fromInt       :: Int -> a
    x - y = x + negate y
    negate x = fromInt 0 - x
    fromInt n = fromInteger (primIntToInteger n)

class (Num a, Ord a) => Real a where
    toDouble :: a -> Double

class (Real a, Enum a) => Integral a where
    quot, rem, div, mod :: a -> a -> a
    quotRem, divMod     :: a -> a -> (a, a)
    even, odd           :: a -> Bool
    toInteger           :: a -> Integer
    toInt               :: a -> Int
    n `quot` d = fst (quotRem n d)
    n `rem` d  = snd (quotRem n d)
    n `div` d  = fst (divMod n d)
    n `mod` d  = snd (divMod n d)
    divMod n d = if signum r == negate (signum d) then (q - fromInt 1, r + d) else qr
      where qr = quotRem n d
            q  = fst qr
            r  = snd qr
    even n = n `rem` fromInt 2 == fromInt 0
    odd n  = not (even n)
    toInt n = primIntegerToInt (toInteger n)

class Num a => Fractional a where
    (/)        :: a -> a -> a
    recip      :: a -> a
    fromDouble :: Double -> a
    recip x = fromInt 1 / x
    x / y   = x * recip y

class Fractional a => Floating a where
    pi                  :: a
    exp, log, sqrt      :: a -> a
    (**), logBase       :: a -> a -> a
    sin, cos, tan       :: a -> a
    asin, acos, atan    :: a -> a
    sinh, cosh, tanh    :: a -> a
    x ** y = exp (log x * y)
    logBase b x = log x / log b
    sqrt x = x ** 0.5
    tan x = sin x / cos x
    sinh x = (exp x - exp (negate x)) / fromInt 2
    cosh x = (exp x + exp (negate x)) / fromInt 2
    tanh x = sinh x / cosh x

class (Real a, Fractional a) => RealFrac a where
    properFraction  :: Integral b => a -> (b, a)
    truncate, round :: Integral b => a -> b
    ceiling, floor  :: Integral b => a -> b
    truncate x = fst (properFraction x)
    round x = let (n, r) = properFraction x
                  m      = if r < fromInt 0 then n - fromInt 1 else n + fromInt 1
                  half   = abs r - fromDouble 0.5
              in if half < fromInt 0 then n
                 else if half > fromInt 0 then m
                 else if even n then n else m
    ceiling x = let (n, r) = properFraction x in if r > fromInt 0 then n + fromInt 1 else n
    floor x   = let (n, r) = properFraction x in if r < fromInt 0 then n - fromInt 1 else n

class (RealFrac a, Floating a) => RealFloat a where
    floatRadix  :: a -> Integer
    floatDigits :: a -> Int
    floatRange  :: a -> (Int, Int)
    decodeFloat :: a -> (Integer, Int)
    encodeFloat :: Integer -> Int -> a
    exponent    :: a -> Int
    significand :: a -> a
    exponent x = case decodeFloat x of (m, n) -> if m == 0 then 0 else n + floatDigits x
    significand x = case decodeFloat x of (m, _) -> encodeFloat m (negate (floatDigits x))

class Functor f where
    fmap :: (a -> b) -> f a -> f b

class Monad m where
    return :: a -> m a
    (>>=)  :: m a -> (a -> m b) -> m b
    (>>)   :: m a -> m b -> m b
    m >> k = m >>= \_ -> k

class Monad m => MonadZero m where
    zero :: m a

-- The show and equality of records: the type checker makes the instances for each label and
-- calls insertField, as the record primitives do, with a field's label and value.
type RecFields a = [(String, a)]

class ShowRecRow r where
    showRecRow :: Rec r -> RecFields ShowS

class EqRecRow r where
    eqRecRow :: Rec r -> Rec r -> RecFields Bool

-- ------------------------------------------------ sections

-- A right section is an application of flip that the reader makes, which no dependency
-- records; flip comes first, so it has its type before the first binding with a section.
flip :: (a -> b -> c) -> b -> a -> c
flip f x y = f y x

-- ------------------------------------------------ primitives

primitive strict :: Eval a => (a -> b) -> a -> b
primitive seq :: Eval a => a -> b -> b
primitive error :: String -> a
primitive trace :: String -> a -> a

primitive primMinInt, primMaxInt :: Int
primitive primPlusInt, primMinusInt, primMulInt :: Int -> Int -> Int
primitive primDivInt, primQuotInt, primModInt, primRemInt :: Int -> Int -> Int
primitive primNegInt :: Int -> Int
primitive primEvenInt :: Int -> Bool
primitive primQrmInt :: Int -> Int -> (Int, Int)
primitive primEqInt :: Int -> Int -> Bool
primitive primCmpInt :: Int -> Int -> Ordering

primitive primPlusInteger, primMinusInteger, primMulInteger :: Integer -> Integer -> Integer
primitive primQrmInteger :: Integer -> Integer -> (Integer, Integer)
primitive primNegInteger :: Integer -> Integer
primitive primEvenInteger :: Integer -> Bool
primitive primIntToInteger :: Int -> Integer
primitive primIntegerToInt :: Integer -> Int
primitive primIntegerToFloat :: Integer -> Float
primitive primIntegerToDouble :: Integer -> Double
primitive primEqInteger :: Integer -> Integer -> Bool
primitive primCmpInteger :: Integer -> Integer -> Ordering

primitive primPlusFloat, primMinusFloat, primMulFloat, primDivFloat :: Float -> Float -> Float
primitive primNegFloat, primSinFloat, primCosFloat, primTanFloat :: Float -> Float
primitive primAsinFloat, primAcosFloat, primAtanFloat :: Float -> Float
primitive primExpFloat, primLogFloat, primSqrtFloat :: Float -> Float
primitive primPiFloat :: Float
primitive primFloatToInt :: Float -> Int
primitive primFloatRadix :: Float -> Integer
primitive primFloatDigits :: Float -> Int
primitive primFloatRange :: Float -> (Int, Int)
primitive primFloatDecode :: Float -> (Integer, Int)
primitive primFloatEncode :: Integer -> Int -> Float
primitive primEqFloat :: Float -> Float -> Bool
primitive primCmpFloat :: Float -> Float -> Ordering

primitive primPlusDouble, primMinusDouble, primMulDouble, primDivDouble :: Double -> Double -> Double
primitive primNegDouble, primSinDouble, primCosDouble, primTanDouble :: Double -> Double
primitive primAsinDouble, primAcosDouble, primAtanDouble :: Double -> Double
primitive primExpDouble, primLogDouble, primSqrtDouble :: Double -> Double
primitive primPiDouble :: Double
primitive primDoubleToInt :: Double -> Int
primitive primDoubleRadix :: Double -> Integer
primitive primDoubleDigits :: Double -> Int
primitive primDoubleRange :: Double -> (Int, Int)
primitive primDoubleDecode :: Double -> (Integer, Int)
primitive primDoubleEncode :: Integer -> Int -> Double
primitive primEqDouble :: Double -> Double -> Bool
primitive primCmpDouble :: Double -> Double -> Ordering

primitive primIntToChar :: Int -> Char
primitive primCharToInt :: Char -> Int
primitive primEqChar :: Char -> Char -> Bool
primitive primCmpChar :: Char -> Char -> Ordering
primitive primIntToFloat :: Int -> Float
primitive primIntToDouble :: Int -> Double
primitive primDoubleToFloat :: Double -> Float
-- Floats and Doubles are the same numbers, so the conversion back is the same identity.
primitive primFloatToDouble "primDoubleToFloat" :: Float -> Double

primitive primShowsInt :: Int -> Int -> ShowS
primitive primShowsInteger :: Int -> Integer -> ShowS
primitive primShowsFloat :: Int -> Float -> ShowS
primitive primShowsDouble :: Int -> Double -> ShowS

primitive primRetIO "runitIO" :: a -> IO a
primitive primBindIO "rbindIO" :: IO a -> (a -> IO b) -> IO b
primitive ioError "lunitIO" :: IOError -> IO a
primitive catch "lbindIO" :: IO a -> (IOError -> IO a) -> IO a
primitive getCh, getChar :: IO Char
primitive hGetChar :: Handle -> IO Char
primitive putChar :: Char -> IO ()
primitive hPutChar :: Handle -> Char -> IO ()
primitive putStr :: String -> IO ()
primitive hPutStr :: Handle -> String -> IO ()
primitive hGetContents :: Handle -> IO String
primitive getContents :: IO String
primitive openFile :: FilePath -> IOMode -> IO Handle
primitive stdin, stdout, stderr :: Handle
primitive hIsEOF :: Handle -> IO Bool
primitive hFlush, hClose :: Handle -> IO ()
primitive readFile :: FilePath -> IO String
primitive writeFile, appendFile :: FilePath -> String -> IO ()
primitive userError :: String -> IOError
primitive isUserError :: IOError -> Maybe String
primitive isIllegalError, isAlreadyExists, isAlreadyInUse :: IOError -> Bool
primitive isFullError, isEOFError, isPermissionError :: IOError -> Bool
primitive ioeGetHandle :: IOError -> Maybe Handle
primitive ioeGetFileName :: IOError -> Maybe FilePath

-- ------------------------------------------------ instances of the basic types

instance Eq Char where
    (==) = primEqChar

instance Ord Char where
    compare = primCmpChar

instance Enum Char where
    toEnum = primIntToChar
    fromEnum = primCharToInt
    enumFrom c = enumFromTo c '\255'
    enumFromThen c d = enumFromThenTo c d (if d < c then '\0' else '\255')
    enumFromTo c d = map toEnum [fromEnum c .. fromEnum d]

instance Ix Char where
    range (c, d) = [c .. d]
    index b@(c, _) i | inRange b i = fromEnum i - fromEnum c
                     | otherwise   = error "Ix.index: Index out of range."
    inRange (c, d) i = c <= i && i <= d

instance Bounded Char where
    minBound = '\0'
    maxBound = '\255'

instance Eq Int where
    (==) = primEqInt
    x /= y = case primEqInt x y of { True -> False; False -> True }

-- The comparisons straight through the primitive: with the dictionary a constant, each of
-- them compiles to its own function, without the class default's call of compare.
instance Ord Int where
    compare = primCmpInt
    x <  y = case primCmpInt x y of { LT -> True;  _ -> False }
    x <= y = case primCmpInt x y of { GT -> False; _ -> True }
    x >= y = case primCmpInt x y of { LT -> False; _ -> True }
    x >  y = case primCmpInt x y of { GT -> True;  _ -> False }

instance Num Int where
    (+) = primPlusInt
    (-) = primMinusInt
    (*) = primMulInt
    negate = primNegInt
    abs n = if n < 0 then primNegInt n else n
    signum n | n < 0     = -1
             | n == 0    = 0
             | otherwise = 1
    fromInteger = primIntegerToInt
    fromInt = id

instance Real Int where
    toDouble = primIntToDouble

instance Integral Int where
    quot = primQuotInt
    rem = primRemInt
    div = primDivInt
    mod = primModInt
    quotRem = primQrmInt
    divMod n d = (primDivInt n d, primModInt n d)
    even = primEvenInt
    toInteger = primIntToInteger
    toInt n = n

instance Enum Int where
    succ n = n + 1
    pred n = n - 1
    toEnum n = n
    fromEnum n = n
    enumFrom n = n : enumFrom (n + 1)
    enumFromTo n m = if n > m then [] else n : enumFromTo (n + 1) m
    enumFromThen n m = n : enumFromThen m (m + m - n)
    enumFromThenTo n n' m
        | n' >= n   = if n > m then [] else n : enumFromThenTo n' (n' + n' - n) m
        | otherwise = if n < m then [] else n : enumFromThenTo n' (n' + n' - n) m

instance Ix Int where
    range (m, n) = [m .. n]
    index b@(m, _) i | inRange b i = i - m
                     | otherwise   = error "Ix.index: Index out of range."
    inRange (m, n) i = m <= i && i <= n

instance Bounded Int where
    minBound = primMinInt
    maxBound = primMaxInt

instance Eq Integer where
    (==) = primEqInteger

instance Ord Integer where
    compare = primCmpInteger

instance Num Integer where
    (+) = primPlusInteger
    (-) = primMinusInteger
    (*) = primMulInteger
    negate = primNegInteger
    abs n = if n < 0 then primNegInteger n else n
    signum n | n < 0     = -1
             | n == 0    = 0
             | otherwise = 1
    fromInteger = id
    fromInt = primIntToInteger

instance Real Integer where
    toDouble = primIntegerToDouble

instance Integral Integer where
    quotRem = primQrmInteger
    even = primEvenInteger
    toInteger n = n
    toInt = primIntegerToInt

instance Enum Integer where
    succ n = n + 1
    pred n = n - 1
    toEnum = primIntToInteger
    fromEnum = primIntegerToInt
    enumFrom n = n : enumFrom (n + 1)
    enumFromTo n m = if n > m then [] else n : enumFromTo (n + 1) m
    enumFromThen n m = n : enumFromThen m (m + m - n)
    enumFromThenTo n n' m
        | n' >= n   = if n > m then [] else n : enumFromThenTo n' (n' + n' - n) m
        | otherwise = if n < m then [] else n : enumFromThenTo n' (n' + n' - n) m

instance Ix Integer where
    range (m, n) = [m .. n]
    index b@(m, _) i | inRange b i = primIntegerToInt (i - m)
                     | otherwise   = error "Ix.index: Index out of range."
    inRange (m, n) i = m <= i && i <= n

instance Eq Float where
    (==) = primEqFloat

instance Ord Float where
    compare = primCmpFloat

instance Num Float where
    (+) = primPlusFloat
    (-) = primMinusFloat
    (*) = primMulFloat
    negate = primNegFloat
    abs x = if x < 0 then primNegFloat x else x
    signum x | x < 0     = -1
             | x == 0    = 0
             | otherwise = 1
    fromInteger = primIntegerToFloat
    fromInt = primIntToFloat

instance Real Float where
    toDouble = primFloatToDouble

instance Fractional Float where
    (/) = primDivFloat
    fromDouble = primDoubleToFloat

instance Floating Float where
    pi = primPiFloat
    exp = primExpFloat
    log = primLogFloat
    sqrt = primSqrtFloat
    sin = primSinFloat
    cos = primCosFloat
    tan = primTanFloat
    asin = primAsinFloat
    acos = primAcosFloat
    atan = primAtanFloat

instance RealFrac Float where
    properFraction = floatProperFraction

instance RealFloat Float where
    floatRadix = primFloatRadix
    floatDigits = primFloatDigits
    floatRange = primFloatRange
    decodeFloat = primFloatDecode
    encodeFloat = primFloatEncode

instance Enum Float where
    succ x = x + 1
    pred x = x - 1
    toEnum = primIntToFloat
    fromEnum = primFloatToInt
    enumFrom x = x : enumFrom (x + 1)
    enumFromTo x y = if x > y + 0.5 then [] else x : enumFromTo (x + 1) y
    enumFromThen x y = x : enumFromThen y (y + y - x)
    enumFromThenTo x y z = numericThenTo x y z

instance Eq Double where
    (==) = primEqDouble

instance Ord Double where
    compare = primCmpDouble

instance Num Double where
    (+) = primPlusDouble
    (-) = primMinusDouble
    (*) = primMulDouble
    negate = primNegDouble
    abs x = if x < 0 then primNegDouble x else x
    signum x | x < 0     = -1
             | x == 0    = 0
             | otherwise = 1
    fromInteger = primIntegerToDouble
    fromInt = primIntToDouble

instance Real Double where
    toDouble x = x

instance Fractional Double where
    (/) = primDivDouble
    fromDouble = id

instance Floating Double where
    pi = primPiDouble
    exp = primExpDouble
    log = primLogDouble
    sqrt = primSqrtDouble
    sin = primSinDouble
    cos = primCosDouble
    tan = primTanDouble
    asin = primAsinDouble
    acos = primAcosDouble
    atan = primAtanDouble

instance RealFrac Double where
    properFraction = floatProperFraction

instance RealFloat Double where
    floatRadix = primDoubleRadix
    floatDigits = primDoubleDigits
    floatRange = primDoubleRange
    decodeFloat = primDoubleDecode
    encodeFloat = primDoubleEncode

instance Enum Double where
    succ x = x + 1
    pred x = x - 1
    toEnum = primIntToDouble
    fromEnum = primDoubleToInt
    enumFrom x = x : enumFrom (x + 1)
    enumFromTo x y = if x > y + 0.5 then [] else x : enumFromTo (x + 1) y
    enumFromThen x y = x : enumFromThen y (y + y - x)
    enumFromThenTo x y z = numericThenTo x y z

-- The whole part of a floating-point number and the rest, through its mantissa and
-- exponent, so that a whole part beyond the range of Int is not cut.
floatProperFraction :: (RealFloat a, Integral b) => a -> (b, a)
floatProperFraction x = case decodeFloat x of
    (m, n) -> if n >= 0 then (fromInteger m * fromInteger (floatRadix x) ^ n, fromInt 0)
              else case quotRem m (floatRadix x ^ negate n) of
                     (w, r) -> (fromInteger w, encodeFloat r n)

-- A floating-point progression, which stops half a step beyond its limit.
numericThenTo :: (Ord a, Fractional a) => a -> a -> a -> [a]
numericThenTo x y z
    | y >= x    = takeWhile (<= (z + (y - x) / 2)) (iterate (+ (y - x)) x)
    | otherwise = takeWhile (>= (z + (y - x) / 2)) (iterate (+ (y - x)) x)

instance Eq () where
    () == () = True

instance Ord () where
    compare () () = EQ

instance Ix () where
    range ((), ()) = [()]
    index ((), ()) () = 0
    inRange ((), ()) () = True

instance Enum () where
    toEnum 0 = ()
    fromEnum () = 0
    enumFrom () = [()]
    enumFromThen () () = repeat ()
    enumFromTo () () = [()]

instance Bounded () where
    minBound = ()
    maxBound = ()

instance Eq a => Eq [a] where
    [] == [] = True
    (x:xs) == (y:ys) = x == y && xs == ys
    _ == _ = False

instance Ord a => Ord [a] where
    compare [] [] = EQ
    compare [] (_:_) = LT
    compare (_:_) [] = GT
    compare (x:xs) (y:ys) = primCompAux x y (compare xs ys)

-- ------------------------------------------------ show and read

instance Show () where
    showsPrec _ () = showString "()"

instance Show Char where
    showsPrec _ '\'' = showString "'\\''"
    showsPrec _ c = showChar '\'' . showLitChar c . showChar '\''
    showList cs = showChar '"' . showLitString cs . showChar '"'

instance Show Int where
    showsPrec = primShowsInt

instance Show Integer where
    showsPrec = primShowsInteger

instance Show Float where
    showsPrec = primShowsFloat

instance Show Double where
    showsPrec = primShowsDouble

instance Show a => Show [a] where
    showsPrec _ = showList

instance Show IOError where
    showsPrec _ e = showString (ioErrorText e)

instance Show Handle where
    showsPrec _ _ = showString "<handle>"

ioErrorText :: IOError -> String
ioErrorText e = case isUserError e of
    Just s  -> "user error: " ++ s
    Nothing -> case ioeGetFileName e of
        Just f  -> "I/O error on file " ++ f
        Nothing -> "I/O error"

instance Read Char where
    readsPrec _ = readParen False (\r -> [ (c, t) | ('\'' : s, t) <- lex r, (c, "'") <- readLitChar s ])
    readList = readParen False (\r -> [ (l, t) | ('"' : s, t) <- lex r, (l, "") <- readString s ])
      where readString ('"' : s) = [("", s)]
            readString ('\\' : '&' : s) = readString s
            readString s = [ (c : cs, u) | (c, t) <- readLitChar s, (cs, u) <- readString t ]

instance Read Int where
    readsPrec _ = readSigned readDec

instance Read Integer where
    readsPrec _ = readSigned readDec

instance Read Float where
    readsPrec _ = readSigned readFloat

instance Read Double where
    readsPrec _ = readSigned readFloat

instance Read a => Read [a] where
    readsPrec _ = readList

instance Read () where
    readsPrec _ = readParen False (\r -> [ ((), u) | ("(", t) <- lex r, (")", u) <- lex t ])

instance Read Bool where
    readsPrec _ = readEnumeration [("False", False), ("True", True)]

instance Read Ordering where
    readsPrec _ = readEnumeration [("LT", LT), ("EQ", EQ), ("GT", GT)]

instance Read a => Read (Maybe a) where
    readsPrec d r = readParen False (\s -> [ (Nothing, t) | ("Nothing", t) <- lex s ]) r ++
                    readParen (d > 10) (\s -> [ (Just x, u) | ("Just", t) <- lex s, (x, u) <- readsPrec 11 t ]) r

-- The constructor among cs whose name is the next lexeme.
readEnumeration :: [(String, a)] -> ReadS a
readEnumeration cs = readParen False (\r -> [ (c, t) | (s, t) <- lex r, (n, c) <- cs, n == s ])

shows :: Show a => a -> ShowS
shows = showsPrec 0

showChar :: Char -> ShowS
showChar = (:)

showString :: String -> ShowS
showString = (++)

showParen :: Bool -> ShowS -> ShowS
showParen b p = if b then showChar '(' . p . showChar ')' else p

-- A labelled field of a derived Show instance.
showField :: Show a => String -> a -> ShowS
showField m v = showString m . showString " = " . showsPrec 0 v

-- A character as it is written between quotes, with the usual escapes.
showLitChar :: Char -> ShowS
showLitChar c
    | c == '\\' = showString "\\\\"
    | c == '\n' = showString "\\n"
    | c == '\t' = showString "\\t"
    | c == '\r' = showString "\\r"
    | c == '\a' = showString "\\a"
    | c == '\b' = showString "\\b"
    | c == '\f' = showString "\\f"
    | c == '\v' = showString "\\v"
    | c == '\DEL' = showString "\\DEL"
    | c < ' '   = showChar '\\' . showString (controlNames !! fromEnum c)
    | c > '\DEL' = showChar '\\' . shows (fromEnum c)
    | otherwise = showChar c

-- The names of the control characters below blank.
controlNames :: [String]
controlNames = ["NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "a", "b", "t", "n", "v", "f", "r",
                "SO", "SI", "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN", "EM",
                "SUB", "ESC", "FS", "GS", "RS", "US"]

-- A string's characters as they are written between double quotes: a numeric escape
-- followed by a digit is closed by \&, and "SO" followed by H likewise.
showLitString :: String -> ShowS
showLitString [] = id
showLitString ('"' : cs) = showString "\\\"" . showLitString cs
showLitString (c : cs@(d : _))
    | c > '\DEL' && isDigit d = showLitChar c . showString "\\&" . showLitString cs
    | c == '\SO' && d == 'H'  = showLitChar c . showString "\\&" . showLitString cs
showLitString (c : cs) = showLitChar c . showLitString cs

reads :: Read a => ReadS a
reads = readsPrec 0

read :: Read a => String -> a
read s = case [ x | (x, t) <- reads s, ("", "") <- lex t ] of
    [x] -> x
    []  -> error "Prelude.read: no parse"
    _   -> error "Prelude.read: ambiguous parse"

readParen :: Bool -> ReadS a -> ReadS a
readParen b g = if b then mandatory else optional
  where optional r  = g r ++ mandatory r
        mandatory r = [ (x, u) | ("(", s) <- lex r, (x, t) <- optional s, (")", u) <- lex t ]

-- A number with an optional minus sign in front.
readSigned :: Num a => ReadS a -> ReadS a
readSigned readPos = readParen False read'
  where read' r  = read'' r ++ [ (negate x, t) | ("-", s) <- lex r, (x, t) <- read'' s ]
        read'' r = [ (n, s) | (str, s) <- lex r, (n, "") <- readPos str ]

readDec :: Num a => ReadS a
readDec s = case span isDigit s of
    ([], _)  -> []
    (ds, t)  -> [(foldl (\n d -> n * fromInt 10 + fromInt (digitToInt d)) (fromInt 0) ds, t)]

-- A decimal number with an optional fraction and exponent.
readFloat :: Fractional a => ReadS a
readFloat s = [ (fromInteger (digitsValue (ds ++ fs)) * fromInt 10 ^^ (e - length fs), u)
              | (ds, t) <- [span isDigit s], not (null ds), (fs, t') <- fraction t, (e, u) <- expo t' ]
  where fraction ('.' : t@(d : _)) | isDigit d = [span isDigit t]
        fraction t = [("", t)]
        expo (c : t) | c == 'e' || c == 'E' = readExp t
        expo t = [(0, t)]
        readExp ('-' : t) = [ (negate n, u) | (n, u) <- readDec t ]
        readExp ('+' : t) = readDec t
        readExp t = readDec t

-- The Integer that a string of decimal digits writes.
digitsValue :: String -> Integer
digitsValue = foldl (\n d -> n * 10 + toInteger (digitToInt d)) 0

-- The next lexeme of a string and the rest after it; [] when none can be read.
lex :: ReadS String
lex "" = [("", "")]
lex (c : s)
    | isSpace c = lex (dropWhile isSpace s)
lex ('\'' : s) = [ ('\'' : ch ++ "'", t) | (ch, '\'' : t) <- lexLitChar s, ch /= "'" ]
lex ('"' : s) = [ ('"' : str, t) | (str, t) <- lexString s ]
  where lexString ('"' : s') = [("\"", s')]
        lexString s' = [ (ch ++ str, u) | (ch, t) <- lexStrItem s', (str, u) <- lexString t ]
        lexStrItem ('\\' : '&' : s') = [("\\&", s')]
        lexStrItem s' = lexLitChar s'
lex (c : s)
    | isSingle c = [([c], s)]
    | isSym c    = [ (c : sym, t) | (sym, t) <- [span isSym s] ]
    | isAlpha c  = [ (c : nam, t) | (nam, t) <- [span isIdChar s] ]
    | isDigit c  = [ (c : ds ++ fe, t) | (ds, s') <- [span isDigit s], (fe, t) <- lexFracExp s' ]
    | otherwise  = []
  where isSingle x = x `elem` ",;()[]{}_`"
        isSym x = x `elem` "!@#$%&*+./<=>?\\^|:-~"
        isIdChar x = isAlphanum x || x == '_' || x == '\''
        lexFracExp ('.' : d : t) | isDigit d = [ ('.' : ds ++ e, u) | (ds, t') <- [span isDigit (d : t)], (e, u) <- lexExp t' ]
        lexFracExp t = [("", t)]
        lexExp (e : t) | e == 'e' || e == 'E' = case [ (e : c : ds, u) | (c : d : t') <- [t], c == '-' || c == '+', isDigit d, (ds, u) <- [span isDigit (d : t')] ] ++
                                                     [ (e : ds, u) | (d : _) <- [t], isDigit d, (ds, u) <- [span isDigit t] ] of
                                                  []    -> [("", e : t)]
                                                  found -> found
        lexExp t = [("", t)]

-- The text of one character or escape of a character or string literal.
lexLitChar :: ReadS String
lexLitChar ('\\' : s) = [ ('\\' : esc, t) | (esc, t) <- lexEsc s ]
  where lexEsc (c : t) | c `elem` "abfnrtv\\\"'" = [([c], t)]
        lexEsc t@(d : _) | isDigit d = [span isDigit t]
        lexEsc t@(c : _) | isUpper c = [span isUpper t]
        lexEsc _ = []
lexLitChar (c : s) = [([c], s)]
lexLitChar "" = []

-- One character of a character or string literal, escapes read.
readLitChar :: ReadS Char
readLitChar ('\\' : s) = readEsc s
  where readEsc ('a' : t) = [('\a', t)]
        readEsc ('b' : t) = [('\b', t)]
        readEsc ('f' : t) = [('\f', t)]
        readEsc ('n' : t) = [('\n', t)]
        readEsc ('r' : t) = [('\r', t)]
        readEsc ('t' : t) = [('\t', t)]
        readEsc ('v' : t) = [('\v', t)]
        readEsc ('\\' : t) = [('\\', t)]
        readEsc ('"' : t) = [('"', t)]
        readEsc ('\'' : t) = [('\'', t)]
        readEsc t@(d : _) | isDigit d = [ (toEnum n, u) | (n, u) <- readDec t, n < 256 ]
        readEsc ('D' : 'E' : 'L' : t) = [('\DEL', t)]
        readEsc t@(c : _) | isUpper c = take 1 [ (toEnum i, u) | (i, nm) <- zip [0 ..] controlNames, length nm > 1,
                                                                  (pre, u) <- [splitAt (length nm) t], pre == nm ]
        readEsc _ = []
readLitChar (c : s) = [(c, s)]
readLitChar [] = []

-- ------------------------------------------------ records

instance ShowRecRow EmptyRow where
    showRecRow _ = []

instance EqRecRow EmptyRow where
    eqRecRow _ _ = []

-- A field among fields kept in the order of their labels.
insertField :: String -> a -> RecFields a -> RecFields a
insertField l v fs = let (before, after) = span (\f -> fst f < l) fs in before ++ (l, v) : after

-- A record shows as the rows of expressions do: (a=1, b=True); the empty one as EmptyRec.
instance ShowRecRow r => Show (Rec r) where
    showsPrec _ r = case showRecRow r of
        [] -> showString "EmptyRec"
        fs -> showChar '(' . foldr1 (\f s -> f . showString ", " . s) (map showLabelled fs) . showChar ')'
      where showLabelled (l, s) = showString l . showChar '=' . s

instance EqRecRow r => Eq (Rec r) where
    r == s = and (map snd (eqRecRow r s))

-- ------------------------------------------------ monads

instance Monad [] where
    return x = [x]
    xs >>= f = concat (map f xs)

instance MonadZero [] where
    zero = []

instance Functor [] where
    fmap = map

instance Monad Maybe where
    return = Just
    Just x >>= k = k x
    Nothing >>= _ = Nothing

instance MonadZero Maybe where
    zero = Nothing

instance Functor Maybe where
    fmap f (Just x) = Just (f x)
    fmap _ Nothing = Nothing

instance Monad IO where
    return = primRetIO
    (>>=) = primBindIO

instance Functor IO where
    fmap f m = m >>= \x -> return (f x)

(=<<) :: Monad m => (a -> m b) -> m a -> m b
f =<< m = m >>= f

sequence :: Monad m => [m a] -> m [a]
sequence [] = return []
sequence (m : ms) = m >>= \x -> sequence ms >>= \xs -> return (x : xs)

sequence_ :: Monad m => [m a] -> m ()
sequence_ = foldr (>>) (return ())

mapM :: Monad m => (a -> m b) -> [a] -> m [b]
mapM f = sequence . map f

mapM_ :: Monad m => (a -> m b) -> [a] -> m ()
mapM_ f = sequence_ . map f

-- ------------------------------------------------ I/O

fail :: IOError -> IO a
fail = ioError

putStrLn :: String -> IO ()
putStrLn s = putStr s >> putChar '\n'

print :: Show a => a -> IO ()
print x = putStrLn (show x)

getLine :: IO String
getLine = getChar >>= \c ->
          if c == '\n' then return "" else getLine >>= \cs -> return (c : cs)

interact :: (String -> String) -> IO ()
interact f = getContents >>= \s -> putStr (f s)

readIO :: Read a => String -> IO a
readIO s = case [ x | (x, t) <- reads s, ("", "") <- lex t ] of
    [x] -> return x
    []  -> ioError (userError "Prelude.readIO: no parse")
    _   -> ioError (userError "Prelude.readIO: ambiguous parse")

readLn :: Read a => IO a
readLn = getLine >>= readIO

-- ------------------------------------------------ functions

id :: a -> a
id x = x

const :: a -> b -> a
const x _ = x

(.) :: (b -> c) -> (a -> b) -> a -> c
(f . g) x = f (g x)

($) :: (a -> b) -> a -> b
f $ x = f x

-- Application that evaluates the argument first.
($!) :: Eval a => (a -> b) -> a -> b
f $! x = strict f x

undefined :: a
undefined = error "Prelude.undefined"

otherwise :: Bool
otherwise = True

(&&), (||) :: Bool -> Bool -> Bool
True && x = x
False && _ = False
True || _ = True
False || x = x

not :: Bool -> Bool
not True = False
not False = True

fst :: (a, b) -> a
fst (x, _) = x

snd :: (a, b) -> b
snd (_, y) = y

curry :: ((a, b) -> c) -> a -> b -> c
curry f x y = f (x, y)

uncurry :: (a -> b -> c) -> (a, b) -> c
uncurry f p = f (fst p) (snd p)

until :: (a -> Bool) -> (a -> a) -> a -> a
until p f x = if p x then x else until p f (f x)

asTypeOf :: a -> a -> a
asTypeOf = const

maybe :: b -> (a -> b) -> Maybe a -> b
maybe n _ Nothing = n
maybe _ f (Just x) = f x

either :: (a -> c) -> (b -> c) -> Either a b -> c
either f _ (Left x) = f x
either _ g (Right y) = g y

-- The third argument when the first two are equal: the comparisons of derived instances
-- chain through it.
primCompAux :: Ord a => a -> a -> Ordering -> Ordering
primCompAux x y o = case compare x y of
    EQ -> o
    LT -> LT
    GT -> GT

rangeSize :: Ix a => (a, a) -> Int
rangeSize b@(l, h) = if inRange b h then index b h + 1 else 0

-- The tests of numeric literal and n+k patterns: dictionary, literal, value.
primPmInt :: Num a => Int -> a -> Bool
primPmInt n x = fromInt n == x

primPmInteger :: Num a => Integer -> a -> Bool
primPmInteger n x = fromInteger n == x

primPmFlt :: Fractional a => Double -> a -> Bool
primPmFlt d x = fromDouble d == x

primPmNpk :: Integral a => Int -> a -> Maybe a
primPmNpk n x = if fromInt n <= x then Just (x - fromInt n) else Nothing

primPmSub :: Integral a => Int -> a -> a
primPmSub n x = x - fromInt n

-- ------------------------------------------------ arrays

-- An array holds its bounds and its elements in the order of their offsets; the primitives
-- build, copy and index it, and take the index arithmetic from here.
data Array a b

primitive primArray :: [(a, b)] -> (a, a) -> (a -> Int) -> Array a b
primitive primUpdate :: [(a, b)] -> Array a b -> (a -> Int) -> Array a b
primitive primAccum :: [(a, c)] -> Array a b -> (b -> c -> b) -> (a -> Int) -> Array a b
primitive primAccumArray :: [(a, c)] -> (a, a) -> b -> (b -> c -> b) -> (a -> Int) -> Array a b
primitive primAmap :: (b -> c) -> Array a b -> Array a c
primitive primSubscript :: ((a, a) -> a -> Int) -> Array a b -> a -> b
primitive bounds "primBounds" :: Array a b -> (a, a)
primitive elems "primElems" :: Array a b -> [b]

-- The offset of an index for the builders, which never fails: inside the bounds its index;
-- outside them -1, but 0 for the lower bound of an empty range, so that the count the
-- builders take, offset upper - offset lower + 1, is 0 there, and every index outside the
-- bounds, in whichever component, is refused as out of bounds.
ixOffset :: Ix a => (a, a) -> a -> Int
ixOffset b@(l, _) i | inRange b i = index b i
                    | i == l      = 0
                    | otherwise   = -1

array :: Ix a => (a, a) -> [(a, b)] -> Array a b
array b ies = primArray ies b (ixOffset b)

listArray :: Ix a => (a, a) -> [b] -> Array a b
listArray b vs = array b (zip (range b) vs)

(!) :: Ix a => Array a b -> a -> b
(!) = primSubscript index

indices :: Ix a => Array a b -> [a]
indices = range . bounds

assocs :: Ix a => Array a b -> [(a, b)]
assocs a = zip (indices a) (elems a)

accumArray :: Ix a => (b -> c -> b) -> b -> (a, a) -> [(a, c)] -> Array a b
accumArray f z b ies = primAccumArray ies b z f (ixOffset b)

(//) :: Ix a => Array a b -> [(a, b)] -> Array a b
a // ies = primUpdate ies a (ixOffset (bounds a))

accum :: Ix a => (b -> c -> b) -> Array a b -> [(a, c)] -> Array a b
accum f a ies = primAccum ies a f (ixOffset (bounds a))

ixmap :: (Ix a, Ix b) => (a, a) -> (a -> b) -> Array b c -> Array a c
ixmap b f a = listArray b (map ((a !) . f) (range b))

instance Functor (Array a) where
    fmap = primAmap

instance (Ix a, Eq b) => Eq (Array a b) where
    a == a' = assocs a == assocs a'

instance (Ix a, Ord b) => Ord (Array a b) where
    compare a a' = compare (assocs a) (assocs a')

instance (Ix a, Show a, Show b) => Show (Array a b) where
    showsPrec p a = showParen (p > 9) (showString "array " . shows (bounds a) . showChar ' ' . shows (assocs a))

-- ------------------------------------------------ references and state threads

-- A reference of the I/O monad, and one of a state thread with its arrays. A state thread's
-- action maps a state to its result and the next state; the state only orders the effects,
-- and runST's type keeps every reference inside the thread that made it.
data IORef a
data ST s a
data STRef s a
data STArray s i e

primitive newIORef "newRef" :: a -> IO (IORef a)
primitive readIORef "getRef" :: IORef a -> IO a
primitive writeIORef "setRef" :: IORef a -> a -> IO ()
primitive primEqIORef "eqRef" :: IORef a -> IORef a -> Bool

primitive runST :: (forall s. ST s a) -> a
primitive primReturnST "STReturn" :: a -> ST s a
primitive primBindST "STBind" :: ST s a -> (a -> ST s b) -> ST s b
primitive newSTRef "STNew" :: a -> ST s (STRef s a)
primitive writeSTRef "STAssign" :: STRef s a -> a -> ST s ()
primitive readSTRef "STDeref" :: STRef s a -> ST s a
primitive primEqSTRef "STMutVarEq" :: STRef s a -> STRef s a -> Bool
primitive primNewSTArray "STNewArr" :: (i -> Int) -> (i, i) -> e -> ST s (STArray s i e)
primitive primReadSTArray "STReadArr" :: ((i, i) -> i -> Int) -> STArray s i e -> i -> ST s e
primitive primWriteSTArray "STWriteArr" :: ((i, i) -> i -> Int) -> STArray s i e -> i -> e -> ST s ()
primitive freezeSTArray "STFreeze" :: STArray s i e -> ST s (Array i e)
primitive primEqSTArray "STArrEq" :: STArray s i e -> STArray s i e -> Bool
primitive boundsSTArray "primBounds" :: STArray s i e -> (i, i)

newSTArray :: Ix i => (i, i) -> e -> ST s (STArray s i e)
newSTArray b = primNewSTArray (ixOffset b) b

readSTArray :: Ix i => STArray s i e -> i -> ST s e
readSTArray = primReadSTArray index

writeSTArray :: Ix i => STArray s i e -> i -> e -> ST s ()
writeSTArray = primWriteSTArray index

instance Eq (IORef a) where
    (==) = primEqIORef

instance Monad (ST s) where
    return = primReturnST
    (>>=) = primBindST

instance Functor (ST s) where
    fmap f m = m >>= (return . f)

instance Eq (STRef s a) where
    (==) = primEqSTRef

instance Eq (STArray s i e) where
    (==) = primEqSTArray

-- ------------------------------------------------ numbers

subtract :: Num a => a -> a -> a
subtract x y = y - x

gcd :: Integral a => a -> a -> a
gcd x y = gcd' (abs x) (abs y)
  where gcd' a b = if b == fromInt 0 then a else gcd' b (a `rem` b)

lcm :: Integral a => a -> a -> a
lcm x y = if x == fromInt 0 || y == fromInt 0 then fromInt 0 else abs ((x `quot` gcd x y) * y)

(^) :: (Num a, Integral b) => a -> b -> a
x ^ n | n > fromInt 0  = power x n
      | n == fromInt 0 = fromInt 1
      | otherwise      = error "Prelude.^: negative exponent"
  where power y m = if m == fromInt 1 then y
                    else let h = power y (m `quot` fromInt 2)
                         in if even m then h * h else h * h * y

(^^) :: (Fractional a, Integral b) => a -> b -> a
x ^^ n = if n >= fromInt 0 then x ^ n else recip (x ^ negate n)

fromIntegral :: (Integral a, Num b) => a -> b
fromIntegral n = fromInteger (toInteger n)

realToFrac :: (Real a, Fractional b) => a -> b
realToFrac x = fromDouble (toDouble x)

atan2 :: RealFloat a => a -> a -> a
atan2 y x
    | x > fromInt 0  = atan (y / x)
    | x == fromInt 0 = if y > fromInt 0 then pi / fromInt 2 else if y < fromInt 0 then negate pi / fromInt 2 else fromInt 0
    | y >= fromInt 0 = atan (y / x) + pi
    | otherwise      = atan (y / x) - pi

-- ------------------------------------------------ characters

isSpace, isDigit, isUpper, isLower, isAlpha, isAlphanum :: Char -> Bool
isSpace c = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'
isDigit c = c >= '0' && c <= '9'
isUpper c = c >= 'A' && c <= 'Z'
isLower c = c >= 'a' && c <= 'z'
isAlpha c = isUpper c || isLower c
isAlphanum c = isAlpha c || isDigit c

isAlphaNum :: Char -> Bool
isAlphaNum = isAlphanum

toUpper, toLower :: Char -> Char
toUpper c = if isLower c then toEnum (fromEnum c - fromEnum 'a' + fromEnum 'A') else c
toLower c = if isUpper c then toEnum (fromEnum c - fromEnum 'A' + fromEnum 'a') else c

ord :: Char -> Int
ord = primCharToInt

chr :: Int -> Char
chr = primIntToChar

digitToInt :: Char -> Int
digitToInt c
    | isDigit c = fromEnum c - fromEnum '0'
    | c >= 'a' && c <= 'f' = fromEnum c - fromEnum 'a' + 10
    | c >= 'A' && c <= 'F' = fromEnum c - fromEnum 'A' + 10
    | otherwise = error "Prelude.digitToInt: not a digit"

intToDigit :: Int -> Char
intToDigit i
    | i >= 0 && i <= 9   = toEnum (fromEnum '0' + i)
    | i >= 10 && i <= 15 = toEnum (fromEnum 'a' + i - 10)
    | otherwise          = error "Prelude.intToDigit: not a digit"

-- ------------------------------------------------ lists

map :: (a -> b) -> [a] -> [b]
map f [] = []
map f (x:xs) = f x : map f xs

(++) :: [a] -> [a] -> [a]
[] ++ ys = ys
(x:xs) ++ ys = x : (xs ++ ys)

filter :: (a -> Bool) -> [a] -> [a]
filter p [] = []
filter p (x:xs) = if p x then x : filter p xs else filter p xs

concat :: [[a]] -> [a]
concat = foldr (++) []

concatMap :: (a -> [b]) -> [a] -> [b]
concatMap f = concat . map f

head :: [a] -> a
head (x:_) = x
head [] = error "Prelude.head: empty list"

last :: [a] -> a
last [x] = x
last (_:xs) = last xs
last [] = error "Prelude.last: empty list"

tail :: [a] -> [a]
tail (_:xs) = xs
tail [] = error "Prelude.tail: empty list"

init :: [a] -> [a]
init [x] = []
init (x:xs) = x : init xs
init [] = error "Prelude.init: empty list"

null :: [a] -> Bool
null [] = True
null (_:_) = False

length :: [a] -> Int
length = foldl' (\n _ -> n + 1) 0

(!!) :: [a] -> Int -> a
(x:xs) !! n = if n == 0 then x else if n < 0 then error "Prelude.!!: negative index" else xs !! (n - 1)
[] !! _ = error "Prelude.!!: index too large"

foldl :: (a -> b -> a) -> a -> [b] -> a
foldl f z [] = z
foldl f z (x:xs) = foldl f (f z x) xs

-- foldl with the accumulator evaluated at each step, so no chain of sums builds up.
foldl' :: Eval a => (a -> b -> a) -> a -> [b] -> a
foldl' f z [] = z
foldl' f z (x:xs) = strict (foldl' f) (f z x) xs

foldl1 :: (a -> a -> a) -> [a] -> a
foldl1 f (x:xs) = foldl f x xs
foldl1 _ [] = error "Prelude.foldl1: empty list"

scanl :: (a -> b -> a) -> a -> [b] -> [a]
scanl f q xs = q : (case xs of
                      []   -> []
                      y:ys -> scanl f (f q y) ys)

scanl1 :: (a -> a -> a) -> [a] -> [a]
scanl1 f (x:xs) = scanl f x xs
scanl1 _ [] = []

foldr :: (a -> b -> b) -> b -> [a] -> b
foldr f z [] = z
foldr f z (x:xs) = f x (foldr f z xs)

foldr1 :: (a -> a -> a) -> [a] -> a
foldr1 f [x] = x
foldr1 f (x:xs) = f x (foldr1 f xs)
foldr1 _ [] = error "Prelude.foldr1: empty list"

scanr :: (a -> b -> b) -> b -> [a] -> [b]
scanr f q0 [] = [q0]
scanr f q0 (x:xs) = case scanr f q0 xs of
                      qs@(q:_) -> f x q : qs

scanr1 :: (a -> a -> a) -> [a] -> [a]
scanr1 f [] = []
scanr1 f [x] = [x]
scanr1 f (x:xs) = case scanr1 f xs of
                    qs@(q:_) -> f x q : qs

iterate :: (a -> a) -> a -> [a]
iterate f x = x : iterate f (f x)

repeat :: a -> [a]
repeat x = let xs = x : xs in xs

replicate :: Int -> a -> [a]
replicate n x = take n (repeat x)

cycle :: [a] -> [a]
cycle [] = error "Prelude.cycle: empty list"
cycle xs = let xs' = xs ++ xs' in xs'

take :: Int -> [a] -> [a]
take n _ | n <= 0 = []
take _ [] = []
take n (x:xs) = x : take (n - 1) xs

drop :: Int -> [a] -> [a]
drop n xs | n <= 0 = xs
drop _ [] = []
drop n (_:xs) = drop (n - 1) xs

splitAt :: Int -> [a] -> ([a], [a])
splitAt n xs = (take n xs, drop n xs)

takeWhile :: (a -> Bool) -> [a] -> [a]
takeWhile p [] = []
takeWhile p (x:xs) = if p x then x : takeWhile p xs else []

dropWhile :: (a -> Bool) -> [a] -> [a]
dropWhile p [] = []
dropWhile p xs@(x:xs') = if p x then dropWhile p xs' else xs

span, break :: (a -> Bool) -> [a] -> ([a], [a])
span p [] = ([], [])
span p xs@(x:xs') = if p x then (let (ys, zs) = span p xs' in (x : ys, zs)) else ([], xs)
break p = span (not . p)

lines :: String -> [String]
lines "" = []
lines s = let (l, s') = break (== '\n') s
          in l : (case s' of
                    []      -> []
                    (_:s'') -> lines s'')

words :: String -> [String]
words s = case dropWhile isSpace s of
            "" -> []
            s' -> let (w, s'') = break isSpace s' in w : words s''

unlines :: [String] -> String
unlines = concatMap (++ "\n")

unwords :: [String] -> String
unwords [] = ""
unwords ws = foldr1 (\w s -> w ++ ' ' : s) ws

reverse :: [a] -> [a]
reverse = foldl (flip (:)) []

and, or :: [Bool] -> Bool
and = foldr (&&) True
or = foldr (||) False

any, all :: (a -> Bool) -> [a] -> Bool
any p = or . map p
all p = and . map p

elem, notElem :: Eq a => a -> [a] -> Bool
elem x = any (== x)
notElem x = all (/= x)

lookup :: Eq a => a -> [(a, b)] -> Maybe b
lookup k [] = Nothing
lookup k ((x, y) : xys) = if k == x then Just y else lookup k xys

sum, product :: Num a => [a] -> a
sum = foldl' (+) (fromInt 0)
product = foldl' (*) (fromInt 1)

maximum, minimum :: Ord a => [a] -> a
maximum = foldl1 max
minimum = foldl1 min

zip :: [a] -> [b] -> [(a, b)]
zip = zipWith (\a b -> (a, b))

zip3 :: [a] -> [b] -> [c] -> [(a, b, c)]
zip3 = zipWith3 (\a b c -> (a, b, c))

zipWith :: (a -> b -> c) -> [a] -> [b] -> [c]
zipWith z (a:as) (b:bs) = z a b : zipWith z as bs
zipWith _ _ _ = []

zipWith3 :: (a -> b -> c -> d) -> [a] -> [b] -> [c] -> [d]
zipWith3 z (a:as) (b:bs) (c:cs) = z a b c : zipWith3 z as bs cs
zipWith3 _ _ _ _ = []

unzip :: [(a, b)] -> ([a], [b])
unzip = foldr (\(a, b) ~(as, bs) -> (a : as, b : bs)) ([], [])

unzip3 :: [(a, b, c)] -> ([a], [b], [c])
unzip3 = foldr (\(a, b, c) ~(as, bs, cs) -> (a : as, b : bs, c : cs)) ([], [], [])
