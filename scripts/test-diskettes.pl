#!/usr/bin/perl
# Writes the project's test diskettes into the folder given as the first argument (called by
# scripts/make-test-diskettes.sh, which lists the images). Everything on them comes from this
# script: seeded English-like text from a word list, seeded machine-code-like programs, seeded
# random bytes, runs, and a few everyday files written out below. The FAT12 file systems are
# laid out here as well, so the bytes depend on no tool's version: every machine makes the same
# images, and tests/support/test-diskettes.sha256 records their sums.
use strict;
use warnings;

my $outdir = shift or die "usage: $0 <outdir>\n";

# --- Seeded numbers ----------------------------------------------------------------------------
# The minimal standard generator (multiplier 48271, modulus 2^31 - 1): its products stay below
# 2^47, exact in any perl, so a seed gives the same numbers everywhere.
my $state = 1;
sub seed { $state = $_[0] % 2147483646 + 1; }
sub next31 { $state = $state * 48271 % 2147483647; return $state; }
sub below { return next31() % $_[0]; }
# A size between low and high, many small and a few large (the product of two even draws).
# Integers alone, so that the result is the same on every machine.
sub sizeBetween {
    use integer;
    my ($low, $high) = @_;
    my $range = $high - $low;
    return $low + below($range) * below($range) / $range;
}

# --- Text ---------------------------------------------------------------------------------------
# Common English words, the most frequent first; picked with weights falling as 1 / rank, so
# that the text has the skew and repeats of prose.
my @words = qw(
    the of and to a in is it that was for on are as with his they at be this from have or by
    one had not but what all were when we there can an your which their said if do will each
    about how up out them then she many some so these would other into has more her two like
    him see time could no make than first been its who now people my made over did down only
    way find use may water long little very after words called just where most know get
    through back much before go good new write our used me man too any day same right look
    think also around another came come work three word must because does part even place well
    such here take why things help put years different away again off went old number great
    tell men say small every found still between name should home big give air line set own
    under read last never us left end along while might next sound below saw something thought
    both few those always looked show large often together asked house don't world going want
    school important until form food keep children feet land side without boy once animals life
    enough took sometimes four head above kind began almost live page got earth need far hand
    high year mother light parts country father let night following picture being study second
    eyes soon times story boys since white days ever paper hard near sentence better best across
    during today others however sure means knew it's try told young miles sun ways thing whole
    hear example heard several change answer room sea against top turned learn point city play
    toward five using himself usually money seen car morning diskette file drive copy disk
    storage archive program menu screen key press data track sector label system printer
);
my @pick;
for my $rank (0 .. $#words) { push @pick, ($rank) x (int(600 / ($rank + 1)) + 1); }
sub word { return $words[$pick[below(scalar @pick)]]; }

# Paragraphs of sentences wrapped at 72 columns, lines ending in CR LF, under a title; exactly
# the given number of bytes.
sub text {
    my ($bytes) = @_;
    my @title = map { uc word() } 1 .. 2 + below(3);
    my $head = join(' ', @title);
    my $out = "$head\r\n" . ('=' x length $head) . "\r\n\r\n";
    while (length $out < $bytes) {
        my $line = '';
        for (1 .. 2 + below(6)) {
            my @s = map { word() } 1 .. 4 + below(14);
            $s[0] = ucfirst $s[0];
            $s[below(@s - 2)] .= ',' if @s > 8;
            $s[-1] .= ('.', '.', '.', '.', '?', '!', ':')[below(7)];
            for my $w (@s) {
                if ($line ne '' && length($line) + 1 + length($w) > 72) {
                    $out .= "$line\r\n";
                    $line = $w;
                } else {
                    $line = $line eq '' ? $w : "$line $w";
                }
            }
        }
        $out .= "$line\r\n\r\n";
    }
    return substr($out, 0, $bytes);
}

# --- Programs -----------------------------------------------------------------------------------
# Instruction forms of a 64-bit PC program, with how often each comes: 'b' is a small byte
# operand, 'd' a frame offset, 'r' a call's or a branch's 32-bit distance, 'i' a 32-bit value.
my @forms = (
    [8, '89 45 d'], [8, '8b 45 d'], [6, '48 89 7d d'], [6, '48 8b 45 d'], [8, 'e8 r'],
    [5, '48 8d 3d r'], [4, '48 8b 05 r'], [5, '85 c0'], [4, '48 85 c0'], [4, '83 f8 b'],
    [5, '74 b'], [5, '75 b'], [3, 'eb b'], [2, '0f 84 r'], [3, 'b8 i'], [4, '31 c0'],
    [3, '89 c7'], [3, '48 89 c6'], [2, '0f b6 07'], [2, '83 c0 01'], [2, '48 83 c4 b'],
    [2, '01 c8'], [1, '48 63 d0'], [1, 'c1 e0 b'], [1, '48 8b 14 c5 i'],
);
my @formPick;
for my $f (@forms) { push @formPick, ($f->[1]) x $f->[0]; }

sub le32 { return pack('V', $_[0] % 4294967296); }

# The code of functions one after another, each aligned to 16 bytes, about `bytes` long.
sub code {
    my ($bytes, $base) = @_;
    my @starts;
    my $out = '';
    while (length $out < $bytes) {
        push @starts, length $out;
        $out .= "\xf3\x0f\x1e\xfa\x55\x48\x89\xe5";
        $out .= "\x41" . chr(0x54 + below(4)) if below(3) == 0;
        $out .= "\x48\x83\xec" . chr(8 * (1 + below(12)));
        for (1 .. 5 + below(40)) {
            for my $part (split / /, $formPick[below(scalar @formPick)]) {
                if ($part eq 'b') { $out .= chr(below(4) ? below(32) : below(256)); }
                elsif ($part eq 'd') { $out .= chr(256 - 4 * (1 + below(16))); }
                elsif ($part eq 'i') { $out .= le32(below(3) ? below(256) : next31()); }
                elsif ($part eq 'r') {
                    my $to = @starts > 1 && below(2) ? $starts[below(scalar @starts)]
                                                     : $base + below(65536);
                    $out .= le32($to - length($out) - 4);
                } else { $out .= chr(hex $part); }
            }
        }
        $out .= below(2) ? "\xc9\xc3" : "\x5d\xc3";
        $out .= "\xcc" x ((16 - length($out) % 16) % 16);
    }
    return $out;
}

# Names, messages and formats, each ended by a zero byte.
sub strings {
    my ($bytes) = @_;
    my @formats = ("%s: %s\n", "%d bytes\n", "cannot open %s\n", "%-12s %8lu\n", "usage: %s\n",
                   "%s=%d\n", "error %d\n");
    my $out = '';
    while (length $out < $bytes) {
        my $kind = below(4);
        if ($kind == 0) { $out .= $formats[below(scalar @formats)]; }
        elsif ($kind == 1) { $out .= ucfirst(join(' ', map { word() } 1 .. 2 + below(6))); }
        else { $out .= join('_', map { word() } 1 .. 1 + below(3)); }
        $out .= "\0";
    }
    return $out;
}

# A table of 24-byte entries (name offset, kind, section, address, size), addresses rising.
sub symbols {
    my ($bytes) = @_;
    my ($out, $name, $address) = ('', 1, 0x401000);
    while (length $out < $bytes) {
        $out .= pack('VCCvVVVV', $name, 0x12, 0, 14, $address, 0, 16 * (1 + below(40)), 0);
        $name += 4 + below(20);
        $address += 16 * (1 + below(40));
    }
    return $out;
}

sub zeroTo { my ($s, $align) = @_; return $s . ("\0" x ((-length $s) % $align)); }

# A program file of exactly `bytes`: a header, code, strings and tables, each part starting on
# a 4 KB page (the zero runs of a real program's padding).
sub program {
    my ($bytes) = @_;
    my $header = "\x7fELF\x02\x01\x01" . ("\0" x 9) . pack('vvVQ<Q<Q<Vvvvvvv', 2, 0x3e, 1,
        0x401000 + below(256) * 16, 64, 0, 0, 64, 56, 4, 64, 0, 0);
    my $out = zeroTo($header, 4096);
    $out = zeroTo($out . code(int($bytes * 55 / 100), 0x401000), 4096);
    $out = zeroTo($out . strings(int($bytes * 15 / 100)), 4096);
    $out .= symbols(int($bytes * 12 / 100));
    $out .= "\0" x ($bytes - length $out) if length $out < $bytes;
    return substr($out, 0, $bytes);
}

# --- Other contents -----------------------------------------------------------------------------
sub randomBytes {
    my ($bytes) = @_;
    my $out = '';
    $out .= pack('V', next31()) while length $out < $bytes;
    return substr($out, 0, $bytes);
}

# A picture of 8-bit cells as runs of a few colours.
sub runs {
    my ($bytes) = @_;
    my $out = "PIC\x1a" . pack('vv', 320, int($bytes / 320));
    $out .= chr((0, 1, 7, 9, 15, 4)[below(6)]) x (1 + below(below(4) ? 40 : 400))
        while length $out < $bytes;
    return substr($out, 0, $bytes);
}

my %everyday = (
    'README.TXT' => "This diskette holds test files made for TARNBOX.\r\n"
        . "Copy them, change them, throw them away: they are made anew with every build.\r\n",
    'AUTOEXEC.BAT' => "\@ECHO OFF\r\nPROMPT \$P\$G\r\nPATH C:\\DOS;C:\\UTIL\r\n"
        . "SET TEMP=C:\\TEMP\r\nLH MOUSE\r\nCD \\WORK\r\n",
    'CONFIG.SYS' => "FILES=30\r\nBUFFERS=20\r\nDEVICE=C:\\DOS\\HIMEM.SYS\r\nDOS=HIGH\r\n"
        . "LASTDRIVE=E\r\n",
    'HELLO.C' => "#include <stdio.h>\r\n\r\n/* Counts the lines of the files named. */\r\n"
        . "int main(int argc, char **argv)\r\n{\r\n    int i;\r\n"
        . "    for (i = 1; i < argc; ++i) {\r\n        FILE *f = fopen(argv[i], \"r\");\r\n"
        . "        long lines = 0;\r\n        int c;\r\n        if (!f) {\r\n"
        . "            printf(\"%s: cannot open\\n\", argv[i]);\r\n            continue;\r\n"
        . "        }\r\n        while ((c = getc(f)) != EOF)\r\n"
        . "            if (c == '\\n') ++lines;\r\n        fclose(f);\r\n"
        . "        printf(\"%8ld %s\\n\", lines, argv[i]);\r\n    }\r\n    return 0;\r\n}\r\n",
);
# A list of people and numbers in fixed-width records, blank-filled.
sub phoneList {
    my $out = '';
    for my $n (1 .. 120) {
        $out .= sprintf("%-20s%-24s%04d-%06d\r\n", ucfirst(word()) . ' ' . ucfirst(word()),
                        ucfirst(word()) . ' Street ' . (1 + below(200)), below(10000),
                        below(1000000));
    }
    return $out;
}

# --- FAT12 diskettes ----------------------------------------------------------------------------
# The usual layouts: total sectors, sectors a track, sectors a cluster, root entries, sectors a
# FAT, media byte.
my %layouts = (
    1440 => [2880, 18, 1, 224, 9, 0xf0],
    720  => [1440, 9,  2, 112, 3, 0xf9],
    360  => [720,  9,  2, 112, 2, 0xfd],
);
# Every file is dated 2000-01-01 12:00:00.
my ($dosDate, $dosTime) = ((20 << 9) | (1 << 5) | 1, 12 << 11);

sub newDisk {
    my ($kb, $label, $serial) = @_;
    my ($sectors, $spt, $spc, $root, $fat, $media) = @{$layouts{$kb}};
    my $first = 1 + 2 * $fat + $root * 32 / 512;
    return {sectors => $sectors, spt => $spt, spc => $spc, root => $root, fat => $fat,
            media => $media, label => $label, serial => $serial, firstData => $first,
            clusters => int(($sectors - $first) / $spc), next => 2, files => []};
}
sub clusterBytes { return $_[0]{spc} * 512; }
sub freeBytes { my ($d) = @_; return ($d->{clusters} + 2 - $d->{next}) * clusterBytes($d); }
# Bytes a file of that size takes.
sub needed {
    my ($d, $size) = @_;
    my $c = clusterBytes($d);
    return int(($size + $c - 1) / $c) * $c;
}

sub addFile {
    my ($d, $name, $data) = @_;
    die "$name does not fit\n" if needed($d, length $data) > freeBytes($d);
    die "no root entry left for $name\n" if @{$d->{files}} + 1 >= $d->{root};
    my $count = needed($d, length $data) / clusterBytes($d);
    push @{$d->{files}}, [$name, $data, $count ? $d->{next} : 0, $count];
    $d->{next} += $count;
}

sub elevenForm {
    my ($name) = @_;
    my ($base, $ext) = split /\./, $name;
    return sprintf('%-8s%-3s', uc $base, uc($ext // ''));
}

sub writeDisk {
    my ($d, $path) = @_;
    my $boot = "\xeb\x3c\x90TARNBOX " . pack('vCvCvvCvvvVVCCCV', 512, $d->{spc}, 1, 2, $d->{root},
        $d->{sectors}, $d->{media}, $d->{fat}, $d->{spt}, 2, 0, 0, 0, 0, 0x29, $d->{serial})
        . sprintf('%-11s', $d->{label}) . 'FAT12   ';
    # Start-up code that says the diskette cannot start the machine and waits for a key.
    $boot .= pack('H*', 'fa31c08ed88ed0bc007cfbbe607cac84c07409b40ebb0700cd10ebf231c0cd16cd19');
    $boot .= "\r\nNot a system disk: insert one and press a key.\r\n\0";
    $boot .= "\0" x (510 - length $boot) . "\x55\xaa";

    my @fat = (0) x ($d->{fat} * 512);
    my $set = sub {
        my ($cluster, $value) = @_;
        my $at = int($cluster * 3 / 2);
        if ($cluster % 2 == 0) {
            $fat[$at] = $value & 0xff;
            $fat[$at + 1] = ($fat[$at + 1] & 0xf0) | ($value >> 8);
        } else {
            $fat[$at] = ($fat[$at] & 0x0f) | (($value & 0x0f) << 4);
            $fat[$at + 1] = $value >> 4;
        }
    };
    $set->(0, 0xf00 | $d->{media});
    $set->(1, 0xfff);
    my $root = sprintf('%-11s', $d->{label}) . pack('CCCvvvvvvvV', 0x08, 0, 0, 0, 0, 0, 0,
        $dosTime, $dosDate, 0, 0);
    my $data = '';
    for my $f (@{$d->{files}}) {
        my ($name, $bytes, $first, $count) = @$f;
        $set->($first + $_, $_ == $count - 1 ? 0xfff : $first + $_ + 1) for 0 .. $count - 1;
        $root .= elevenForm($name) . pack('CCCvvvvvvvV', 0x20, 0, 0, $dosTime, $dosDate,
            $dosDate, 0, $dosTime, $dosDate, $first, length $bytes);
        $data .= $bytes . ("\0" x (needed($d, length $bytes) - length $bytes));
    }
    my $fats = pack('C*', @fat) x 2;
    $root .= "\0" x ($d->{root} * 32 - length $root);
    my $image = $boot . $fats . $root . $data;
    $image .= "\0" x ($d->{sectors} * 512 - length $image);

    open(my $out, '>:raw', "$path.part") or die "$path.part: $!\n";
    print $out $image or die "$path.part: $!\n";
    close($out) or die "$path.part: $!\n";
    rename("$path.part", $path) or die "$path: $!\n";
}

# Adds files named <prefix><n>.<ext> from the maker (called with a size) while more than `leave`
# bytes are free and fewer than `max` are stored; sizes are drawn between low and high, and a
# file that would not fit is made smaller, to what is left.
sub fill {
    my ($d, $prefix, $ext, $leave, $max, $low, $high, $maker) = @_;
    for (my $n = 1; $n <= $max && freeBytes($d) > $leave; ++$n) {
        my $size = sizeBetween($low, $high);
        my $room = freeBytes($d) - $leave;
        $size = $room if needed($d, $size) > $room;
        last if $size < 512;
        addFile($d, "$prefix$n.$ext", $maker->($size, $n));
    }
}

sub make {
    my ($name, $d) = @_;
    writeDisk($d, "$outdir/$name.img");
}

seed(1);
make('fd-empty', newDisk(1440, 'EMPTY', 0x20000101));

seed(2);
my $docs = newDisk(1440, 'DOCS', 0x20000102);
addFile($docs, 'EMPTY.TXT', '');
addFile($docs, 'README.TXT', $everyday{'README.TXT'});
addFile($docs, 'HELLO.C', $everyday{'HELLO.C'});
addFile($docs, 'PHONES.TXT', phoneList());
fill($docs, 'C', 'TXT', 292352, 100, 1200, 45000, \&text);
make('fd-docs', $docs);

seed(3);
my $bins = newDisk(1440, 'BINS', 0x20000103);
fill($bins, 'B', 'BIN', 0, 200, 8000, 100000, \&program);
make('fd-bins', $bins);

seed(4);
my $mixed = newDisk(720, 'MIXED', 0x20000104);
addFile($mixed, 'EMPTY.TXT', '');
addFile($mixed, 'AUTOEXEC.BAT', $everyday{'AUTOEXEC.BAT'});
addFile($mixed, 'CONFIG.SYS', $everyday{'CONFIG.SYS'});
addFile($mixed, 'PICTURE.PIC', runs(48000));
fill($mixed, 'M', 'DAT', 84992, 100, 2000, 60000,
     sub { my ($size, $n) = @_; return $n % 2 ? text($size) : program($size); });
make('fd-mixed', $mixed);

seed(5);
my $packed = newDisk(1440, 'PACKED', 0x20000105);
fill($packed, 'Z', 'PAK', 99840, 200, 4000, 120000, \&randomBytes);
make('fd-packed', $packed);

seed(6);
my $small = newDisk(360, 'D360', 0x20000106);
addFile($small, 'EMPTY.TXT', '');
addFile($small, 'README.TXT', $everyday{'README.TXT'});
fill($small, 'T', 'TXT', 180000, 10, 8000, 40000, \&text);
make('fd-360', $small);
